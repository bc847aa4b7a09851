#!/bin/sh
# Continue and records in the real program under a virtual X server: a
# one-level room flown out of the top (its record written); then a
# two-level file, where --level 2 is refused (only the first reached) and
# the game starts at the first, which is flown to reach the second; then
# --level 2 starts there at once and it is flown too; last, a plain start
# shows the first room's records on its description. Checks save/records,
# save/progress and the messages. With SMOKE_SHOTS naming a folder, the
# title's continue line and the description's records line are captured
# there. Usage: progress_smoke_test.sh RUN_DIR
set -u
. "$(dirname "$0")/smoke_common.sh"
smoke_setup "$1"
shots=${SMOKE_SHOTS:-}
status=0

# A room without gravity: Up carries the ship out of the top.
room() {
    cat <<LEVEL
L:START
D:$1
D:Hold Up to fly out of the top.
A:.......
A:.......
A:...S...
A:.......
A:#######
P: GRAVITY = 0
L:END
LEVEL
}

shot() {
    [ -n "$shots" ] && echo "import -window root '$shots/$1' || true"
}

# 1. One level, flown out: its record, and nothing past the first reached.
room "Smoke Room" > "$work/levels/levels.txt"
smoke_play <<INNER
sleep 2
xdotool key space          # the title
sleep 2
xdotool key Return         # the description
sleep 1
xdotool keydown Up
sleep 3
xdotool keyup Up
sleep 3                    # the fade; the game ends after its last level
xdotool key Return         # the fireworks
sleep 2
INNER
grep -E "^[0-9]+ 0 Smoke Room$" "$work/save/records" >/dev/null 2>&1 ||
    { echo "no record of the room flown"; status=1; }
[ -e "$work/save/progress" ] && { echo "progress written for the first level"; status=1; }

# 2. Two levels and --level 2, which has not been reached yet.
{ room "Smoke Room"; room "Second Room"; } > "$work/levels/levels.txt"
smoke_play "./vantrel --window --level 2" <<INNER
sleep 2
xdotool key Return         # the first room's description, shown at once
sleep 1
xdotool keydown Up
sleep 3
xdotool keyup Up
sleep 3
xdotool key Return         # the second room's description
sleep 1
xdotool key Escape         # the end of the game
sleep 2
xdotool key Return         # the fireworks
sleep 2
$(shot title.png)
INNER
grep -x "Level 2 cannot be chosen: the level reached is 1. Starting at level 1." "$log" >/dev/null ||
    { echo "--level 2 was not refused"; status=1; }
[ "$(cat "$work/save/progress" 2>/dev/null)" = 2 ] || { echo "the second level is not kept as reached"; status=1; }

# 3. --level 2 again: the second room at once, flown out.
smoke_play "./vantrel --window --level 2" <<INNER
sleep 2
xdotool key Return         # the second room's description
sleep 1
xdotool keydown Up
sleep 3
xdotool keyup Up
sleep 3
xdotool key Return         # the fireworks
sleep 2
INNER
grep "cannot be chosen" "$log" >/dev/null && { echo "--level 2 refused though reached"; status=1; }
grep -E "^[0-9]+ 0 Second Room$" "$work/save/records" >/dev/null 2>&1 ||
    { echo "no record of the second room"; status=1; }
[ "$(grep -c "Smoke Room" "$work/save/records")" = 1 ] || { echo "the first room was played again"; status=1; }

# 4. A plain start: the first room's description with its records.
if [ -n "$shots" ]; then
    smoke_play <<INNER
sleep 2
xdotool key space          # the title
sleep 2
$(shot description.png)
xdotool key Return
sleep 1
xdotool key Escape         # the end of the game
sleep 2
xdotool key Return         # the fireworks
sleep 2
INNER
fi

echo "--- save/records ---"
cat "$work/save/records" 2>/dev/null || echo "(none)"
rm -rf "$work"
exit $status

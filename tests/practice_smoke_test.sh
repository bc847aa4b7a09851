#!/bin/sh
# Assists and practice in the real program under a virtual X server of its
# own: a game with --assist invulnerable and nine-lives flies the first hall
# out and reaches the second, with "ASSIST" on the screen, and leaves save/
# as it was but for the progress (no records, flights or hi-score entry,
# though a score of 0 would enter the table); then T on the title opens the
# practice list, the first hall is played, R starts it again at once (the
# ship back where it started), and it is flown out: its best time and
# flight are kept, the hi-score table is not touched. With SMOKE_SHOTS
# naming a folder the screenshots stay there.
# Usage: practice_smoke_test.sh RUN_DIR
set -u
. "$(dirname "$0")/smoke_common.sh"
smoke_setup "$1"
smoke_shots_dir
status=0

{ smoke_hall "First Hall" 7; smoke_hall "Second Hall" 7; } > "$work/levels/levels.txt"
printf '%s\n' "$smoke_low_table" > "$work/save/scores"
cp "$work/save/scores" "$work/scores.before"


# 1. Assisted: the first hall flown out, the second reached; then Escape
# and the table, which takes no entry.
smoke_play "./vantrel --window --assist invulnerable --assist nine-lives" <<INNER
sleep 2
xdotool key space          # the title
sleep 2
xdotool key Return         # the description
sleep 0.5
import -window root '$shots/assist.png'
xdotool keydown Up
sleep 3
xdotool keyup Up
sleep 3
xdotool key Return         # the second hall's description
sleep 1
xdotool key Escape         # the end of the game
sleep 2
INNER
[ "$(cat "$work/save/progress" 2>/dev/null)" = 2 ] || { echo "the assisted game kept no progress"; status=1; }
for f in records flights; do
    [ -e "$work/save/$f" ] && { echo "the assisted game wrote save/$f"; status=1; }
done
cmp -s "$work/save/scores" "$work/scores.before" || { echo "the assisted game entered the hi-score table"; status=1; }

# 2. Practice: T, the list; Return plays the first hall; Up a while, R,
# then the hall flown out; the list again, Escape to the title.
smoke_play <<INNER
sleep 2
xdotool key t              # the practice list
sleep 1
import -window root '$shots/practice_list.png'
xdotool key Return         # the first hall
sleep 1
xdotool key Return         # its description
sleep 1
import -window root '$shots/practice_start.png'
xdotool keydown Up
sleep 0.6
xdotool keyup Up
xdotool key r              # again, at once
sleep 1
import -window root '$shots/practice_restarted.png'
xdotool keydown Up
sleep 3
xdotool keyup Up
sleep 4                    # the fade and the medal line; the list again
import -window root '$shots/practice_list_after.png'
xdotool key Escape         # the title
sleep 1
INNER
smoke_differ "$shots/practice_start.png" "$shots/practice_restarted.png" &&
    { echo "R did not start the level again"; status=1; }
grep -E "^[0-9]+ 0 First Hall$" "$work/save/records" >/dev/null 2>&1 ||
    { echo "practice kept no best time"; status=1; }
[ -f "$work/save/flights/first-hall.txt" ] || { echo "practice kept no flight"; status=1; }
cmp -s "$work/save/scores" "$work/scores.before" || { echo "practice entered the hi-score table"; status=1; }

[ -n "${SMOKE_SHOTS:-}" ] || rm -rf "$work"
exit $status

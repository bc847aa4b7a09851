#!/bin/sh
# A pad in the real game under a virtual X server of its own: a virtual
# game controller of SDL 2 (tests/virtual_pad_shim.cpp, preloaded, which
# starts nothing but SDL 2's joysticks) whose own button numbers are not
# the standard ones, so only the standard layout the game asks for works.
# First run, the pad plugged in before the game starts: Y on the title
# leaves it, Y passes the description, the stick turns and thrusts the
# ship (the picture changes, where it stays the same without input), Start
# pauses (the picture holds still under the pause box) and Start again
# plays on. Second run, the pad plugged in once the title shows: Y leaves
# the title.
# Usage: pad_smoke_test.sh RUN_DIR SHIM
set -u
. "$(dirname "$0")/smoke_common.sh"
for tool in import convert; do
    command -v $tool >/dev/null || { echo "$tool (ImageMagick) is missing"; exit 1; }
done
smoke_setup "$1"
shim=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shots=$work/shots
cmds=$work/pad_commands
mkdir -p "$shots"
: > "$cmds"
# The room without gravity: the ship floats still until the pad moves it.
printf '%s\n' "$smoke_room" | sed 's/^L:END$/P: GRAVITY = 0\nL:END/' > "$work/levels/levels.txt"
status=0
game="env LD_PRELOAD=$shim VANTREL_TEST_PAD_COMMANDS=$cmds"

# SDL 2's standard numbers.
cat > "$work/pad.sh" <<PAD
pad() { echo "\$*" >> "$cmds"; }
press() { pad button \$1 1; sleep 0.3; pad button \$1 0; sleep 0.3; }
shot() { import -window root "$shots/\$1.png" || true; }
Y=3 START=6 STICK_X=0 STICK_Y=1
PAD

# ------------------------------------------- plugged in before the start
{
    smoke_start "$work" "$log" "$game VANTREL_TEST_PAD_PLUGGED=1 ./vantrel --window"
    cat <<INNER
. "$work/pad.sh"
sleep 1
shot title
press \$Y
sleep 1
shot description
press \$Y
sleep 1
shot still1
sleep 0.6
shot still2
pad axis \$STICK_X -30000
sleep 0.6
pad axis \$STICK_X 0
sleep 0.3
shot turned
pad axis \$STICK_Y -30000
sleep 0.4
pad axis \$STICK_Y 0
sleep 0.1
press \$START
sleep 0.5
shot paused1
sleep 0.8
shot paused2
press \$START
sleep 0.5
shot resumed
INNER
    smoke_quit
} > "$inner"
smoke_run "$inner" "$log" || status=1

same() { [ "$(convert "$1" -alpha off rgb:- | md5sum)" = "$(convert "$2" -alpha off rgb:- | md5sum)" ]; }
differs() {
    [ -f "$shots/$1.png" ] && [ -f "$shots/$2.png" ] || { echo "screenshot $1 or $2 is missing"; status=1; return; }
    same "$shots/$1.png" "$shots/$2.png" && { echo "$3"; status=1; }
}
holds() {
    [ -f "$shots/$1.png" ] && [ -f "$shots/$2.png" ] || { echo "screenshot $1 or $2 is missing"; status=1; return; }
    same "$shots/$1.png" "$shots/$2.png" || { echo "$3"; status=1; }
}
grep -q "virtual pad: plugged in as 0" "$log" || { echo "the virtual pad was not plugged in"; status=1; }
differs title description "Y did not leave the title"
differs description still1 "Y did not pass the description"
holds still1 still2 "the picture moves without input: the stick cannot be judged"
differs still2 turned "the stick did not turn the ship"
differs turned paused1 "Start did not pause"
holds paused1 paused2 "the picture moved while paused"
differs paused2 resumed "Start did not end the pause"

# --------------------------------------------- plugged in at the title
[ -n "${SMOKE_KEEP_SHOTS:-}" ] && cp "$shots"/*.png "$SMOKE_KEEP_SHOTS" 2>/dev/null
rm -f "$shots"/*.png
: > "$cmds"
{
    smoke_start "$work" "$log" "$game ./vantrel --window"
    cat <<INNER
. "$work/pad.sh"
sleep 1
shot title
pad plug
sleep 1.5
press \$Y
sleep 1
shot description
INNER
    smoke_quit
} > "$inner"
smoke_run "$inner" "$log" || status=1
differs title description "Y on a pad plugged in at the title did not leave it"
[ -n "${SMOKE_KEEP_SHOTS:-}" ] && cp "$shots"/*.png "$SMOKE_KEEP_SHOTS" 2>/dev/null
rm -rf "$work"
[ "$status" -eq 0 ] && echo "pad passed"
exit $status

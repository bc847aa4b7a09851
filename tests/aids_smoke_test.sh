#!/bin/sh
# The aids and the quick tap in the real game, in windows under virtual X
# servers. First game: Z with nothing in reach rings the ship (Print Screen
# right after it), then one quick tap of Space (pressed and let go at once)
# shoots the lower of two bobblers straight above the ship, and only it:
# the hi-score table gets exactly its 10 points. Second game: a tap shoots
# the roof button over the ship, which flashes green with its gate. Third,
# with --no-aids: the same Z and tap show neither. Usage:
# aids_smoke_test.sh RUN_DIR [SHOT_DIR]; with SHOT_DIR the screenshots are
# kept there.
set -u
. "$(dirname "$0")/smoke_common.sh"
for tool in convert; do
    command -v $tool >/dev/null || { echo "$tool (ImageMagick) is missing"; exit 1; }
done
shots=${2:-}
status=0

# How many pixels of a picture have the colour #RRGGBB.
count() { convert "$1" -alpha off -depth 8 txt:- 2>/dev/null | grep -ci "$2"; }
ring_colour='#96DCFF'
green='#5AFF78'

# One game in the level given, with the game's options, the keys of the
# inner script's middle part and a name for the hi-score table; the
# screenshots it takes are kept as NAME_N.bmp in the shot folder.
play() {
    smoke_setup "$run_folder"
    printf '%s\n' "$1" > "$work/levels/levels.txt"
    {
        smoke_start "$work" "$log" "./vantrel --window $2"
        cat <<INNER
sleep 2
xdotool key space          # the title
sleep 2
xdotool key Return         # the level description
sleep 1.5
$3
sleep 1
xdotool key Escape         # the end of the game
sleep 2
xdotool type --delay 150 "$4"
xdotool key Return
sleep 2
xdotool key space          # the fireworks
sleep 2
INNER
        smoke_quit
    } > "$inner"
    smoke_run "$inner" "$log" || status=1
    n=0
    for f in "$work"/VantrelScreenShot*.bmp; do
        [ -f "$f" ] || continue
        cp "$f" "$shots/$4_$n.bmp"
        n=$((n + 1))
    done
    scores=$(cat "$work/save/scores" 2>/dev/null)
    rm -rf "$work"
}

run_folder=$1
[ -n "$shots" ] || shots=$(mktemp -d)
mkdir -p "$shots"

bobblers='Two bobblers over the ship.
L:START
D: Tap.
D:
A:##########
A:#........#
A:#........#
A:#........#
A:#........#
A:#...S....#
A:#........#
A:#........#
A:##########
E: BOBBLERS 4.75 3.5 1 0
E: BOBBLERS 4.75 1.5 1 0
L:END'
button='A button over the ship.
L:START
D: Tap.
D:
A:##########
A:#...v....#
A:#........#
A:#........#
A:#........#
A:#...S...V#
A:#.......V#
A:#.......V#
A:##########
C: CONNECT 4 1 8 5
C: CONNECT 4 1 8 6
C: CONNECT 4 1 8 7
L:END'
# Z, Print Screen in a frame after it; a quick tap of Space, then Print Screen
# as the shot reaches the button and its gate starts to move.
ring_keys='xdotool key z
sleep 0.15
xdotool key Print
sleep 1
xdotool key space
sleep 2'
tap_keys='xdotool key space
sleep 0.75
xdotool key Print
sleep 1'

play "$bobblers" "" "$ring_keys" Ring
ring_scores=$scores
play "$button" "" "$tap_keys" Flash
play "$bobblers" "--no-aids" "$ring_keys" Bare
play "$button" "--no-aids" "$tap_keys" Plain

echo "--- hi-scores after the tap ---"
echo "$ring_scores"
# One shot: the lower bobbler's 10 points, not the upper's too.
echo "$ring_scores" | grep -x "Ring 10" >/dev/null || { echo "a quick tap did not fire exactly once"; status=1; }
for f in Ring_0 Flash_0 Bare_0 Plain_0; do
    [ -f "$shots/$f.bmp" ] || { echo "no screenshot $f"; status=1; }
done
[ "$(count "$shots/Ring_0.bmp" "$ring_colour")" -gt 100 ] || { echo "no ring of the beam's reach"; status=1; }
[ "$(count "$shots/Flash_0.bmp" "$green")" -gt 100 ] || { echo "no green flash of the button"; status=1; }
[ "$(count "$shots/Bare_0.bmp" "$ring_colour")" -eq 0 ] || { echo "a ring with --no-aids"; status=1; }
[ "$(count "$shots/Plain_0.bmp" "$green")" -eq 0 ] || { echo "a flash with --no-aids"; status=1; }
[ -n "${2:-}" ] || rm -rf "$shots"
[ "$status" -eq 0 ] && echo "aids and tap passed"
exit $status

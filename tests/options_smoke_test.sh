#!/bin/sh
# The pause, the scaled window, full screen, the volume options and the
# name length in the real program under virtual X servers of their own.
# First run, a 1600 x 1200 screen, "--scale 2 --volume 0 --mute": the
# window is 1280 x 960; P freezes the picture (two screenshots a second
# apart are the same) and P again lets it move; the ship falls onto a shop
# tile; the pointer, put where Engine's button will be before the game
# started and never moved, clicks: the click must land where the pointer
# is then (SDL's layer puts it in the middle of the new window); a click
# on the scaled Engine button selects it; the game ends with 0 points, which
# enter a table of -1s, and a typed 60-character name is saved cut to what
# fits. SMOKE_KEEP_SHOTS, when set, names a folder that keeps the first
# run's screenshots. Second run, a 1920 x 1080 screen with a window manager: F11 fills
# the screen with the picture in its 4:3 shape; the pointer, moved onto
# where Engine will be while play hid it, clicks once the shop is open and
# hits Engine through the borders; Alt+Enter gives the window back.
# Usage: options_smoke_test.sh RUN_DIR
set -u
. "$(dirname "$0")/smoke_common.sh"
smoke_need_imagemagick
smoke_setup "$1"
shots=$work/shots
mkdir -p "$shots"

# The ship falls for about three seconds onto the shop tile.
cat > "$work/levels/levels.txt" <<'LEVEL'
A fall onto a shop.
L:START
A: #######
A: #..S..#
A: #.....#
A: #.....#
A: #.....#
A: #.....#
A: #.....#
A: #.....#
A: #..s..#
A: #######
L:END
LEVEL
scores() {
    for i in 1 2 3 4 5 6 7 8 9 10; do echo "Nobody -1"; done > "$work/save/scores"
}
scores
name=abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ01234567
status=0

# --------------------------------------------------- scaled window
{
    # The window opens centred: at (160, 120); Engine at (712, 180) in it.
    echo "xdotool mousemove 872 300"
    smoke_start "$work" "$log" "./vantrel --window --scale 2 --volume 0 --mute"
    cat <<INNER
shot() { import -window root "$shots/\$1.png" || true; }
eval \$(xdotool getwindowgeometry --shell \$win)
echo "window \$WIDTH x \$HEIGHT at \$X \$Y" > "$shots/geometry"
xdotool key space                             # the title
sleep 0.6
xdotool key p
sleep 0.5
shot paused1
sleep 1
shot paused2
xdotool key p
sleep 0.5
shot resumed
sleep 6                                       # the rest of the fall
xdotool click 1                               # not moved since the start
sleep 0.6
shot first_click
xdotool getmouselocation --shell > "$shots/pointer"
xdotool mousemove --window \$win 356 65 click 1   # Systems
sleep 0.6
xdotool mousemove --window \$win 712 180 click 1  # Engine
sleep 0.6
shot shop
xdotool key Escape                            # the shop
sleep 1
xdotool key Escape                            # the game
sleep 2
xdotool type --delay 60 "$name"
xdotool key Return
sleep 2
INNER
    smoke_quit
} > "$inner"
smoke_run "$inner" "$log" 1600x1200 || status=1

pixel() { convert "$1" -crop "1x1+$2+$3" -alpha off -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-Fa-f]\{6\}'; }
same() { [ "$(convert "$1" -alpha off rgb:- | md5sum)" = "$(convert "$2" -alpha off rgb:- | md5sum)" ]; }
grep -q "window 1280 x 960 at 160 120" "$shots/geometry" 2>/dev/null || { echo "--scale 2: not a 1280 x 960 window: $(cat "$shots/geometry")"; status=1; }
if grep -q "ignored\|does not fit" "$log"; then echo "an option was refused"; status=1; fi
for s in paused1 paused2 resumed first_click shop; do
    [ -f "$shots/$s.png" ] || { echo "screenshot $s is missing"; status=1; }
done
if [ "$status" -eq 0 ]; then
    same "$shots/paused1.png" "$shots/paused2.png" || { echo "the picture moved while paused"; status=1; }
    same "$shots/paused2.png" "$shots/resumed.png" && { echo "the picture did not move after P"; status=1; }
    # The window stands at (160, 120); Engine's button lit at (307, 81) of the picture.
    lit() { [ "$(pixel "$1" $((160 + 2 * 307)) $((120 + 2 * 81)))" = "#404080" ]; }
    lit "$shots/shop.png" || { echo "the click in the scaled shop missed Engine"; status=1; }
    # Engine's button spans (306, 80) to (406, 100) of the picture.
    . "$shots/pointer"
    px=$(( (X - 160) / 2 )) py=$(( (Y - 120) / 2 ))
    on_engine=no
    [ $px -gt 306 ] && [ $px -lt 406 ] && [ $py -gt 80 ] && [ $py -lt 100 ] && on_engine=yes
    lit "$shots/first_click.png" && hit=yes || hit=no
    echo "first click: pointer at ($px, $py) of the picture, on Engine: $on_engine, Engine lit: $hit"
    [ $on_engine = $hit ] || { echo "the first click did not land where the pointer is"; status=1; }
fi
saved=$(grep -v "^Nobody" "$work/save/scores" | sed 's/ [-0-9]*$//')
echo "saved name: $saved"
case "$name" in
"$saved"*) [ ${#saved} -ge 10 ] && [ ${#saved} -lt ${#name} ] || { echo "the name was not cut"; status=1; } ;;
*) echo "the saved name is not the start of the typed one"; status=1 ;;
esac
[ -n "${SMOKE_KEEP_SHOTS:-}" ] && cp "$shots"/*.png "$SMOKE_KEEP_SHOTS" 2>/dev/null

# ----------------------------------------------------- full screen
# The default table: the game's 0 points enter no name.
rm -f "$work/save/scores"
command -v openbox >/dev/null || { echo "openbox is missing: full screen not checked"; rm -rf "$work"; exit $status; }
{
    echo "openbox >/dev/null 2>&1 & wm=\$!; sleep 1"
    smoke_start "$work" "$log"
    cat <<INNER
shot() { import -window root "$shots/\$1.png" || true; }
xdotool windowactivate --sync \$win 2>/dev/null || true
xdotool key F11
sleep 1.5
eval \$(xdotool getwindowgeometry --shell \$win)
echo "full \$WIDTH x \$HEIGHT" > "$shots/geometry"
xdotool key space
sleep 1
# 4:3 in 1920 x 1080: 1440 x 1080 from x = 240, 2.25 screen pixels a pixel.
xdotool mousemove 1041 203                    # Engine at (356, 90), in play
sleep 6
xdotool click 1                               # the shop's first click
sleep 0.6
shot full_shop
xdotool key Escape
sleep 0.5
xdotool key alt+Return
sleep 1.5
eval \$(xdotool getwindowgeometry --shell \$win)
echo "window \$WIDTH x \$HEIGHT" >> "$shots/geometry"
INNER
    smoke_quit
    echo "kill \$wm 2>/dev/null"
} > "$inner"
smoke_run "$inner" "$log" 1920x1080 || status=1
cat "$shots/geometry"
grep -q "full 1920 x 1080" "$shots/geometry" || { echo "F11 did not fill the screen"; status=1; }
grep -q "window 640 x 480" "$shots/geometry" || { echo "Alt+Enter did not give the window back"; status=1; }
if [ -f "$shots/full_shop.png" ]; then
    [ "$(pixel "$shots/full_shop.png" 100 500)" = "#000000" ] || { echo "no border left of the picture"; status=1; }
    [ "$(pixel "$shots/full_shop.png" $((240 + 307 * 9 / 4)) $((81 * 9 / 4)))" = "#404080" ] ||
        { echo "the click in the full-screen shop missed Engine"; status=1; }
else
    echo "no full-screen shop screenshot"; status=1
fi
rm -rf "$work"
[ "$status" -eq 0 ] && echo "options passed"
exit $status

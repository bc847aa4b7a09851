#!/bin/sh
# Starts the real game in environments that used to end it early, in a
# window under its own virtual X server: a sound driver asked for whose
# server is not running (the window must open and the game run silent),
# and a standard output closed early, as by `vantrel | head -c 10` (the
# game must play on to the name entry and save the score), and a FIFO in
# the place of save/scores (the game must say under the table, on screen,
# that the table could not be saved).
# Usage: bad_environment_smoke_test.sh RUN_DIR
set -u
. "$(dirname "$0")/smoke_common.sh"
smoke_setup "$1"

printf '%s\n' "$smoke_room" > "$work/levels/levels.txt"
status=0

echo "=== no sound server ==="
{
    smoke_start "$work" "$log"
    echo 'sleep 2'
    smoke_quit
} > "$inner"
SDL_AUDIODRIVER=pulseaudio PULSE_SERVER=unix:/nonexistent/pulse/native smoke_run "$inner" "$log" || status=1
if ! grep -q "Sound initialisation failed!  Will run silently" "$log"; then
    echo "FAILED: the game did not say it runs silent"
    status=1
fi

echo "=== standard output closed early ==="
printf '%s\n' "$smoke_low_table" > "$work/save/scores"
# The ship picture of this folder is refused (too large), which the game
# logs when the level starts: its first write after head has gone.
rm "$work/images"
cp -r "$run_dir/images" "$work/images"
convert -size 128x128 xc:gray PNG32:"$work/images/ship.png"
cat > "$inner" <<INNER
set -u
cd "$work" || exit 90
# SIGPIPE as a terminal's shell leaves it, though this script may have it ignored.
sh -c 'env --default-signal=PIPE ./vantrel --window -r640x480 & echo \$! > pid; wait \$!; echo \$? > rc' | head -c 10 > "$log" &
sleep 3
pid=\$(cat pid)
win=\$(timeout 30 xdotool search --sync --onlyvisible --name Vantrel 2>/dev/null | head -n 1)
[ -n "\$win" ] || { kill -9 \$pid; echo "no window"; exit 91; }
xdotool windowfocus --sync "\$win" 2>/dev/null || true
xdotool key space
sleep 2
xdotool key space
sleep 2
xdotool key Escape
sleep 2
xdotool type --delay 150 "Pipe"
xdotool key Return
sleep 2
xdotool key space
sleep 1
INNER
smoke_quit >> "$inner"
xvfb-run -a -s "-screen 0 640x480x24" sh "$inner"
echo "exit code: $(cat "$work/rc" 2>/dev/null)"
[ "$(cat "$work/rc" 2>/dev/null)" = 0 ] || { echo "FAILED: the game did not end with exit code 0"; status=1; }
if ! grep -q "^Pipe 0$" "$work/save/scores"; then
    echo "FAILED: the score was not saved"
    cat "$work/save/scores"
    status=1
fi

echo "=== a FIFO as the hi-score table ==="
rm -f "$work/save/scores"
mkfifo "$work/save/scores"
rm -rf "$work/images"
ln -s "$run_dir/images" "$work/images"
# A turret above the ship, shot for points that enter the default table.
cat > "$work/levels/levels.txt" <<'LEVEL'
A turret.
L:START
D: Shoot it.
D:
A:#########
A:#.......#
A:#...D...#
A:#.......#
A:#.......#
A:#...S...#
A:#.......#
A:#########
P: GRAVITY = 0
L:END
LEVEL
{
    smoke_start "$work" "$log"
    cat <<INNER
xdotool key space
sleep 1
xdotool key space
sleep 0.5
for i in 1 2 3 4 5 6 7 8; do xdotool keydown space; sleep 0.3; xdotool keyup space; sleep 0.2; done
xdotool key Escape
sleep 1.5
xdotool type --delay 100 "Fifo"
xdotool key Return
sleep 1.5
import -window root "$work/fifo.png" || true
INNER
    smoke_quit
} > "$inner"
smoke_run "$inner" "$log" || status=1
grep -q "Failed to write hi-scores to save/scores" "$log" || { echo "FAILED: no save was tried"; status=1; }
# The line under the table (its row at y = 270): hundreds of white pixels
# of text, where a few sparks of the fireworks would be all without it.
white=$(convert "$work/fifo.png" -crop 640x12+0+268 +repage -colorspace Gray -threshold 50% \
    -format "%[fx:int(mean*w*h+0.5)]" info: 2>/dev/null)
echo "white pixels in the line under the table: $white"
[ "${white:-0}" -gt 300 ] || { echo "FAILED: the failed save is not told under the table"; status=1; }

rm -rf "$work"
[ "$status" -eq 0 ] && echo "the game played on in every environment"
exit $status

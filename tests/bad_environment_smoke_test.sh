#!/bin/sh
# Starts the real game in environments that used to end it early, in a
# window under its own virtual X server: a sound driver asked for whose
# server is not running (the window must open and the game run silent),
# and a standard output closed early, as by `vantrel | head -c 10` (the
# game must play on to the name entry and save the score).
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

rm -rf "$work"
[ "$status" -eq 0 ] && echo "the game played on in every environment"
exit $status

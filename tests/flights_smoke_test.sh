#!/bin/sh
# Kept flights, the ghost and flight files in the real program under a
# virtual X server of its own: a hall without gravity flown out of its top
# slowly, fast, then slowly again (save/flights/ keeps the fast flight); in
# the third game the ghost shows beside the waiting ship and G hides it;
# --no-ghost starts without it; --replay plays the kept flight to its end;
# damaged, foreign and wrong-version files are refused with one line and
# status 1. The hall has medals, which its description shows. With
# SMOKE_SHOTS naming a folder the screenshots stay there.
# Usage: flights_smoke_test.sh RUN_DIR
set -u
. "$(dirname "$0")/smoke_common.sh"
smoke_setup "$1"
smoke_shots_dir
status=0
flight=$work/save/flights/smoke-hall.txt

smoke_hall "Smoke Hall" 13 > "$work/levels/levels.txt"

echo "0:02.00 0:03.00 0:05.00 0:01.00 Smoke Hall" > "$work/levels/medals.txt"

# The hall flown out: Up held after WAIT seconds in play; BEFORE runs
# first, as play starts.
fly() {
    cat <<INNER
sleep 2
xdotool key space          # the title
sleep 2
${3:-}
xdotool key Return         # the description
${2:-}
sleep $1
xdotool keydown Up
sleep 4
xdotool keyup Up
sleep 3                    # the fade; the game ends after its last level
xdotool key Return         # the fireworks
sleep 2
INNER
}
complete() { sed -n 's/^complete //p' "$flight" 2>/dev/null; }

# 1. Slow, then fast: the faster flight is kept; then slow again, with the
# ghost seen and hidden by G.
fly 2 | smoke_play
slow=$(complete)
[ -n "$slow" ] || { echo "no flight kept in save/flights"; status=1; }
fly 0.2 | smoke_play
fast=$(complete)
[ -n "$fast" ] && [ -n "$slow" ] && [ "$fast" -lt "$slow" ] ||
    { echo "the faster flight ($fast frames) did not replace the slower ($slow)"; status=1; }
fly 1 "sleep 0.8
import -window root '$shots/ghost.png'
xdotool key g
sleep 0.3
import -window root '$shots/ghost_hidden.png'" "import -window root '$shots/description.png'" | smoke_play
[ "$(complete)" = "$fast" ] || { echo "a slower flight replaced the fastest"; status=1; }

# 2. --no-ghost: the same still hall as with the ghost hidden.
smoke_play "./vantrel --window --no-ghost" <<INNER
sleep 2
xdotool key space
sleep 2
xdotool key Return
sleep 2.5
import -window root '$shots/no_ghost.png'
xdotool key Escape
sleep 2
xdotool key Return
sleep 2
INNER
smoke_differ "$shots/ghost.png" "$shots/ghost_hidden.png" || { echo "no ghost seen"; status=1; }
smoke_differ "$shots/ghost_hidden.png" "$shots/no_ghost.png" && { echo "--no-ghost still shows a ghost"; status=1; }

# 3. --replay: the kept flight at once, to its end, then the title.
smoke_play "./vantrel --window --replay save/flights/smoke-hall.txt" <<INNER
sleep 8
INNER
grep -x "Replay of save/flights/smoke-hall.txt: the level complete after $fast frames" "$log" >/dev/null ||
    { echo "the replay did not reach the level's end"; status=1; }

# 4. Refused files: one line on standard error, status 1.
printf 'title Smoke Hall\nlevel one\n' > "$work/damaged.txt"
sed 's/^title .*/title Far Away/' "$flight" > "$work/foreign.txt"
sed 's/^level_print .*/level_print 0123456789abcdef/' "$flight" > "$work/version.txt"
cat > "$inner" <<INNER
cd "$work"
for f in damaged foreign version; do
    ./vantrel --window --replay \$f.txt > \$f.out 2> \$f.err
    echo \$? > \$f.rc
done
./vantrel --window --ghost version.txt > ghost.out 2> ghost.err
echo \$? > ghost.rc
INNER
xvfb-run -a -s "-screen 0 640x480x24" sh "$inner"
refused() {
    [ "$(cat "$work/$1.rc")" = 1 ] && [ "$(cat "$work/$1.err")" = "$2" ] ||
        { echo "$1: not refused with \"$2\": status $(cat "$work/$1.rc"), said \"$(cat "$work/$1.err")\""; status=1; }
}
refused damaged 'vantrel: damaged.txt: not a flight: line 2: not a line of a run: "level one"'
refused foreign 'vantrel: foreign.txt: level 1 "Far Away" is not in levels/levels.txt'
refused version 'vantrel: version.txt: a flight of another version of level 1 "Smoke Hall"'
refused ghost 'vantrel: version.txt: a flight of another version of level 1 "Smoke Hall"'

echo "--- kept flight ---"
cat "$flight" 2>/dev/null || echo "(none)"
[ -n "${SMOKE_SHOTS:-}" ] || rm -rf "$work"
exit $status

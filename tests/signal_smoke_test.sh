#!/bin/sh
# Stops the real game with SIGTERM, SIGINT or SIGHUP on its screens, in a
# window under a virtual X server: the title, a level description, play,
# the shop, the name entry and the fireworks. Each time the process must be
# gone within a few seconds with exit code 0, and save/ must be as it was
# (a name being typed is not saved). It uses the run folder's pictures and
# sounds with level files of its own. Usage: signal_smoke_test.sh RUN_DIR
set -u
. "$(dirname "$0")/smoke_common.sh"
smoke_setup "$1"

# The shop tile right under the spawn, as in the shop visit.
shop='A shop at once.
L:START
A: #######
A: #..S..#
A: #..s..#
A: #.....#
A: #######
L:END'
# A game's score of 0 enters smoke_low_table, not this one.
high_table=$(printf '%s\n' "$smoke_low_table" | sed '$s/ -5$/ 1/')

# The names and bytes of save/.
save_state() { (cd "$work/save" && ls -la --time-style=+ . | sed 1d && cat ./* 2>/dev/null | md5sum); }

status=0
# stage NAME SIGNAL LEVELS TABLE KEYS: starts the game, runs the xdotool
# lines KEYS, sends the signal and waits up to 5 s for the game to end.
stage() {
    name=$1 sig=$2
    printf '%s\n' "$3" > "$work/levels/levels.txt"
    printf '%s\n' "$4" > "$work/save/scores"
    rm -f "$work/save/scores.bad"
    before=$(save_state)
    {
        smoke_start "$work" "$log"
        printf '%s\n' "$5"
        cat <<INNER
kill -$sig \$pid
for i in \$(seq 1 50); do
    kill -0 \$pid 2>/dev/null || break
    sleep 0.1
done
if kill -0 \$pid 2>/dev/null; then kill -9 \$pid; echo "still running 5 s after SIG$sig"; exit 93; fi
wait \$pid
INNER
    } > "$inner"
    echo "=== $name: SIG$sig ==="
    if ! smoke_run "$inner" "$log"; then
        echo "FAILED: $name"
        status=1
    fi
    if [ "$(save_state)" != "$before" ]; then
        echo "FAILED: $name: save/ changed"
        ls -la "$work/save"
        cat "$work/save/scores"
        status=1
    fi
}

stage title TERM "$smoke_room" "$smoke_low_table" 'sleep 1'
stage description INT "$smoke_room" "$smoke_low_table" 'sleep 1
xdotool key space
sleep 2'
stage play TERM "$smoke_room" "$smoke_low_table" 'sleep 1
xdotool key space
sleep 2
xdotool key Return
sleep 2'
stage shop TERM "$shop" "$smoke_low_table" 'sleep 1
xdotool key space
sleep 3'
stage "name entry" INT "$smoke_room" "$smoke_low_table" 'sleep 1
xdotool key space
sleep 2
xdotool key Return
sleep 1
xdotool key Escape
sleep 2
xdotool type --delay 150 "abc"
sleep 1'
# The terminal that started the game closing.
stage "play, terminal closed" HUP "$smoke_room" "$smoke_low_table" 'sleep 1
xdotool key space
sleep 2'
stage fireworks TERM "$smoke_room" "$high_table" 'sleep 1
xdotool key space
sleep 2
xdotool key Return
sleep 1
xdotool key Escape
sleep 2'

rm -rf "$work"
[ "$status" -eq 0 ] && echo "every screen ends on a signal"
exit $status

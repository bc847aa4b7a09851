#!/bin/sh
# The Options screen and save/settings in the real program under a virtual
# X server of its own. First run, no settings: O on the title opens Options,
# thrust is bound to W there, Escape leaves; in play W lifts the ship off
# the floor (F12 takes the screenshots that show it); the file says
# key_thrust = w. Second run: W still lifts the ship and Up no longer does.
# Third run, a hand-written file (key_thrust = w, volume = 30): W lifts the
# ship, and one step down on the volume line saves 20. Fourth run, a file
# with a NUL byte: kept as save/settings.bad, said so, and Up lifts the ship
# as at first. With SMOKE_SHOTS naming a folder, the Options screen, the
# title with the rebound legend and the pause box are captured there.
# Usage: settings_smoke_test.sh RUN_DIR
set -u
. "$(dirname "$0")/smoke_common.sh"
smoke_need_imagemagick
smoke_setup "$1"
shots=$work/shots
mkdir -p "$shots"
keep=${SMOKE_SHOTS:-}
status=0
printf '%s\n' "$smoke_room" > "$work/levels/levels.txt"

# The inner script's shared steps: a screenshot of the screen, one by F12
# (the game's own, moved to a name of its own), and a game started from the
# title through its description with the ship left to rest on the floor.
steps() {
    cat <<INNER
shots="$shots"
work="$work"
INNER
    cat <<'INNER'
screen() { import -window root "$shots/$1.png" 2>/dev/null || true; }
f12() {
    xdotool key F12
    sleep 0.5
    for f in "$work"/VantrelScreenShot*.bmp; do [ -f "$f" ] && mv "$f" "$shots/$1.bmp"; done
}
start_game() {
    xdotool key space; sleep 1
    xdotool key space; sleep 0.5
    xdotool key space; sleep 4
}
# The ship rests, then KEY is held and F12 pressed while it is.
hold() {
    f12 "$2_rest"
    xdotool keydown "$1"; sleep 0.4
    f12 "$2_held"
    xdotool keyup "$1"; sleep 3
}
INNER
}

# Runs one game: the inner script's middle part is on standard input.
run_game() {
    {
        steps
        smoke_start "$work" "$log"
        cat
        smoke_quit
    } > "$inner"
    smoke_run "$inner" "$log" || status=1
}

# The top row of what stands in the room's inside (the ship) in a 640 x 480
# screenshot: the room's 7 x 5 tiles stand in the middle of the view.
ship_top() {
    convert "$1" -crop 160x96+240+176 +repage -fuzz 6% -fill black -opaque "#000020" -format "%@" info: 2>/dev/null |
        sed 's/.*+//'
}
# Whether holding the key named NAME lifted the ship (WANT yes) or not (no).
lifted() {
    rest=$(ship_top "$shots/$1_rest.bmp") held=$(ship_top "$shots/$1_held.bmp")
    echo "$1: ship's top at $rest resting, $held with the key held"
    if [ -z "$rest" ] || [ -z "$held" ]; then echo "$1: no screenshot by F12"; status=1; return; fi
    up=no
    [ "$held" -lt $((rest - 2)) ] && up=yes
    [ "$up" = "$2" ] || { echo "$1: the ship rising: $up, wanted $2"; status=1; }
}
settings_line() { grep -x "$1" "$work/save/settings" >/dev/null || { echo "save/settings lacks \"$1\""; cat "$work/save/settings"; status=1; }; }

# --------------------------------------------- bind W on the Options screen
echo "=== first run: O, bind thrust to W"
run_game <<'INNER'
screen title_default
xdotool key o; sleep 0.8
for i in 1 2 3 4; do xdotool key Down; sleep 0.15; done
xdotool key Return; sleep 0.4
screen options_waiting
xdotool key w; sleep 0.5
screen options_bound
xdotool key Escape; sleep 1
screen title_bound
start_game
hold w w_first
xdotool key p; sleep 0.8
screen pause_box
xdotool key p; sleep 0.3
xdotool key Escape; sleep 1.5
INNER
lifted w_first yes
settings_line "key_thrust = w"
# The title's legend, written anew over the picture's.
same() { [ "$(convert "$1" -crop 220x90+248+180 -alpha off rgb:- | md5sum)" = "$(convert "$2" -crop 220x90+248+180 -alpha off rgb:- | md5sum)" ]; }
if [ -f "$shots/title_default.png" ] && [ -f "$shots/title_bound.png" ]; then
    same "$shots/title_default.png" "$shots/title_bound.png" && { echo "the title's legend did not change"; status=1; }
else
    echo "no title screenshots"; status=1
fi

# --------------------------------------------------- W kept for the next run
echo "=== second run: W still bound"
run_game <<'INNER'
start_game
hold Up up_second
hold w w_second
xdotool key Escape; sleep 1.5
INNER
lifted up_second no
lifted w_second yes

# ------------------------------------------------------ a hand-written file
echo "=== third run: a file written by hand"
printf 'key_thrust = w\nvolume = 30\n' > "$work/save/settings"
run_game <<'INNER'
xdotool key o; sleep 0.8
xdotool key Left; sleep 0.5
xdotool key Escape; sleep 1
start_game
hold w w_third
xdotool key Escape; sleep 1.5
INNER
lifted w_third yes
settings_line "key_thrust = w"
settings_line "volume = 20"

# -------------------------------------------------------- a file not text
echo "=== fourth run: a file that is not text"
printf 'key_thrust = w\n\000\377\n' > "$work/save/settings"
cp "$work/save/settings" "$work/damaged"
run_game <<'INNER'
start_game
hold Up up_fourth
xdotool key Escape; sleep 1.5
INNER
lifted up_fourth yes
cmp -s "$work/damaged" "$work/save/settings.bad" || { echo "the damaged file was not kept as save/settings.bad"; status=1; }
grep -q "save/settings is not text: kept as save/settings.bad ; the defaults are used." "$log" ||
    { echo "the start did not say it set the file aside"; status=1; }
[ "$(tr -d '\000' < "$work/save/settings" | wc -c)" = "$(wc -c < "$work/save/settings")" ] ||
    { echo "save/settings still holds a NUL byte"; status=1; }

[ -n "$keep" ] && cp "$shots"/*.png "$shots"/*.bmp "$keep" 2>/dev/null
rm -rf "$work"
[ "$status" -eq 0 ] && echo "settings passed"
exit $status

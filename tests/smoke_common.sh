# What the smoke tests share; sourced by them. Each writes an inner script
# that smoke_start begins and smoke_quit ends, runs it with smoke_run, and
# adds its own checks.

# A closed room with a description; the ship rests on its floor.
smoke_room='A room.
L:START
D: Wait here.
D:
A:#######
A:#.....#
A:#..S..#
A:#.....#
A:#######
L:END'
# A hi-score table that a game's score of 0 enters.
smoke_low_table='Ann 1000
Bob 900
Cy 800
Di 700
Ed 600
Flo 500
Gus 400
Hal 300
Ida 200
Jo -5'

# Ends the test when ImageMagick's import and convert are missing.
smoke_need_imagemagick() {
    for tool in import convert; do
        command -v $tool >/dev/null || { echo "$tool (ImageMagick) is missing"; exit 1; }
    done
}

# Makes a fresh folder to run the game in: the run folder RUN_DIR's game,
# pictures and sounds with empty levels/ and save/; prints its path.
smoke_work_dir() {
    _work=$(mktemp -d)
    mkdir -p "$_work/levels" "$_work/save"
    ln -s "$1/images" "$_work/images"
    ln -s "$1/sounds" "$_work/sounds"
    cp "$1/vantrel" "$_work/vantrel"
    echo "$_work"
}

# Readies a test of the run folder RUN_DIR: sets run_dir (made absolute),
# work (a fresh folder from smoke_work_dir), log (the game's output there)
# and inner (the path of the inner script).
smoke_setup() {
    run_dir=$(cd "$1" && pwd)
    work=$(smoke_work_dir "$run_dir")
    log=$work/output
    inner=$work/inner.sh
}

# Sets shots to the folder the screenshots go to, absolute: the one
# SMOKE_SHOTS names (kept after the test), else one in the work folder.
smoke_shots_dir() {
    shots=${SMOKE_SHOTS:-$work/shots}
    mkdir -p "$shots"
    shots=$(cd "$shots" && pwd)
}

# Prints the start of an inner script: the game started with its output in
# LOG from the folder DIR, and its window found and focused (as $win, the
# game's process as $pid). SIGINT and SIGHUP reach it as from a terminal,
# though a script's background job (or nohup) would have them ignored.
# COMMAND, when given, starts the game instead of ./vantrel --window (with options of its own,
# say "./vantrel --window --scale 2").
smoke_start() {
    cat <<INNER
set -u
cd "$1" || exit 90
env --default-signal=INT,HUP ${3:-./vantrel --window} > "$2" 2>&1 &
pid=\$!
# A window that goes away while xdotool looks at it ends the search with
# an X error: search again.
win=
for try in 1 2 3 4 5; do
    win=\$(timeout 30 xdotool search --sync --onlyvisible --name Vantrel 2>/dev/null | head -n 1)
    [ -n "\$win" ] && break
    sleep 0.5
done
[ -n "\$win" ] || { kill -9 \$pid; echo "no window"; exit 91; }
xdotool windowfocus --sync "\$win" 2>/dev/null || true
INNER
}

# Prints the end of an inner script: Escape until the game ends, as a slow
# machine may miss a key; then SIGKILL as the last resort.
smoke_quit() {
    cat <<'INNER'
for i in $(seq 1 30); do
    xdotool key Escape
    sleep 1
    kill -0 $pid 2>/dev/null || break
done
if kill -0 $pid 2>/dev/null; then kill -9 $pid; echo "still running after Escape"; exit 92; fi
wait $pid
INNER
}

# Runs the inner script INNER under a virtual X server (of the screen size
# SIZE, 640x480 unless given) and prints its exit code and the game's output
# LOG; fails when either shows a fault. Extra arguments of the X server may
# stand in smoke_server_extra.
smoke_run() {
    xvfb-run -a -s "-screen 0 ${3:-640x480}x24 ${smoke_server_extra:-}" sh "$1"
    rc=$?
    echo "exit code: $rc"
    echo "--- game output ---"
    cat "$2"
    [ "$rc" -eq 0 ] || return 1
    if grep -E "FATAL ERROR|Could not open|not a valid" "$2" >/dev/null; then
        echo "the game reported missing or broken data"
        return 1
    fi
    return 0
}

# Runs one game in $work with its output in $log: the inner script's middle
# part is on standard input; COMMAND as for smoke_start. A failure sets
# status to 1.
smoke_play() {
    {
        smoke_start "$work" "$log" "${1:-}"
        cat
        smoke_quit
    } > "$inner"
    smoke_run "$inner" "$log" || status=1
}

# Prints a level titled TITLE: a hall without gravity, open at the top,
# ROWS high (at least 2) with the ship on its floor; Up carries it out.
smoke_hall() {
    echo "L:START"
    echo "D:$1"
    echo "D:Hold Up to fly out of the top."
    _row=2
    while [ "$_row" -lt "$2" ]; do
        echo "A:#.......#"
        _row=$((_row + 1))
    done
    echo "A:#...S...#"
    echo "A:#########"
    echo "P: GRAVITY = 0"
    echo "L:END"
}

# Whether the pictures A and B differ in any pixel (ImageMagick).
smoke_differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != 0 ]; }

#!/bin/sh
# The installed game: installs the build into a fresh prefix and starts it
# through its launcher the way a player would, as an unprivileged user (uid
# 65534, when run as root) with an empty HOME:
# - under a virtual X server the window opens and Escape quits with 0; the
#   player's folder then holds save/ and links to the installed data;
# - a second start with a levels/levels.txt of the player's own plays that
#   level: the ship falls off its map and the game ends by itself;
# - --show-dirs prints what the program prints in the run folder, a link
#   whose target is gone is made again and what the player put there stays;
# - without a usable HOME, or with a folder it cannot make, the launcher
#   writes one line to standard error and fails.
# Usage: install_smoke_test.sh BUILD_DIR RUN_DIR
set -u
build=$(cd "$1" && pwd)
run_dir=$(cd "$2" && pwd)
. "$(dirname "$0")/smoke_common.sh"
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

# Readable by uid 65534: mktemp makes its folder private.
top=$(mktemp -d /tmp/vantrel-install.XXXXXX)
trap 'rm -rf "$top"' EXIT
chmod 755 "$top"
prefix=$top/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "cmake --install failed"; exit 1; }
launcher=$prefix/games/vantrel
data=$prefix/share/games/vantrel
home=$top/home
mkdir -m 755 "$home"
folder=$home/.local/share/vantrel

# The player: uid 65534 with a clean environment when we are root.
player="env -i"
if [ "$(id -u)" -eq 0 ]; then
    chown 65534:65534 "$home"
    player="setpriv --reuid=65534 --regid=65534 --clear-groups env -i"
fi
sanitizers="ASAN_OPTIONS=${ASAN_OPTIONS:-} UBSAN_OPTIONS=${UBSAN_OPTIONS:-}"
as_player() {
    $player PATH=/usr/bin:/bin $sanitizers "$@"
}

# ---- Two starts under X (as uid 65534, whom only an open server admits).
smoke_server_extra=-ac
start="$player PATH=/usr/bin:/bin HOME=$home "'DISPLAY=$DISPLAY'" SDL_AUDIODRIVER=dummy $sanitizers $launcher --window"
log=$top/first.log
inner=$top/first.sh
{
    smoke_start "$top" "$log" "$start"
    echo "sleep 2"
    smoke_quit
} > "$inner"
smoke_run "$inner" "$log" || fail "the first start"

[ -d "$folder/save" ] || fail "no save/ in $folder"
for name in images sounds levels; do
    [ -L "$folder/$name" ] || fail "$folder/$name is not a link"
    [ "$(readlink -f "$folder/$name")" = "$(readlink -f "$data/$name")" ] ||
        fail "$folder/$name does not lead to $data/$name"
done
if [ "$(id -u)" -eq 0 ]; then
    [ "$(stat -c %u "$folder/save")" = 65534 ] || fail "save/ does not belong to the player"
fi

# A level of the player's own: the ship starts over an open floor and falls
# off the map, which ends the last level, and so the game, with the
# hi-score table read in. The shipped first level keeps it flying.
rm "$folder/levels"
mkdir -m 755 "$folder/levels"
cat > "$folder/levels/levels.txt" <<'LEVEL'
A fall out of the map.
L:START
A:#.#
A:#S#
A:#.#
L:END
LEVEL
chmod 644 "$folder/levels/levels.txt"
log=$top/second.log
inner=$top/second.sh
{
    smoke_start "$top" "$log" "$start"
    cat <<INNER
sleep 2
xdotool key space          # the title: a game starts
sleep 8
cp "$log" "$top/second.before-escape"
INNER
    smoke_quit
} > "$inner"
smoke_run "$inner" "$log" || fail "the second start"
grep -q "Creating default scores" "$top/second.before-escape" 2>/dev/null ||
    fail "the game did not end by itself: it did not play the player's level"
[ -d "$folder/levels" ] && [ ! -L "$folder/levels" ] || fail "the player's levels/ was replaced"

# ---- Without X: --show-dirs, and links made again or left alone.
shown=$(as_player HOME="$home" "$launcher" --show-dirs 2>&1)
expected=$(cd "$run_dir" && ./vantrel --show-dirs 2>&1)
[ "$shown" = "$expected" ] || fail "--show-dirs through the launcher printed: $shown"
# Our images link to a tree removed since; the player's own sounds link,
# and a levels link of theirs to a folder that is not there now.
rm -r "$folder/images" "$folder/sounds" "$folder/levels"
ln -s "$top/old-prefix/share/games/vantrel/images" "$folder/images"
ln -s "$data/images" "$folder/sounds"
ln -s "$top/unplugged/levels" "$folder/levels"
as_player HOME="$home" "$launcher" --show-dirs >/dev/null 2>&1 || fail "--show-dirs failed"
[ "$(readlink -f "$folder/images")" = "$(readlink -f "$data/images")" ] || fail "the broken images link stayed"
[ "$(readlink "$folder/sounds")" = "$data/images" ] || fail "the player's own sounds link was replaced"
[ "$(readlink "$folder/levels")" = "$top/unplugged/levels" ] || fail "the player's own levels link was replaced"

# An absolute XDG_DATA_HOME holds the folder; a relative one does not count.
xdg=$top/xdg
mkdir -m 777 "$xdg"
as_player XDG_DATA_HOME="$xdg" "$launcher" --show-dirs >/dev/null 2>&1 || fail "start with XDG_DATA_HOME"
[ -d "$xdg/vantrel/save" ] && [ -L "$xdg/vantrel/levels" ] || fail "no folder under XDG_DATA_HOME"

# ---- No usable HOME: one line on standard error, a failing exit, no game.
: > "$top/not-a-folder"
for case in "no HOME|" "empty HOME|HOME=" "relative HOME|HOME=home" \
    "relative XDG_DATA_HOME, no HOME|XDG_DATA_HOME=share" \
    "HOME under a file|HOME=$top/not-a-folder/home"; do
    what=${case%%|*}
    setting=${case#*|}
    as_player $setting "$launcher" --show-dirs > "$top/out" 2> "$top/err"
    rc=$?
    [ "$rc" -ne 0 ] || fail "$what: exit code 0"
    [ -s "$top/out" ] && fail "$what: the game started: $(cat "$top/out")"
    [ "$(wc -l < "$top/err")" -eq 1 ] && grep -q "^vantrel: " "$top/err" ||
        fail "$what: not one line from the launcher: $(cat "$top/err")"
    echo "$what: exit code $rc, $(cat "$top/err")"
done
exit $status

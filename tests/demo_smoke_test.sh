#!/bin/sh
# The demos in the real program under a virtual X server, with the shipped
# levels and recordings and one recording damaged (it buys engine 99): D on
# the first level's description plays its demo (the view changes while the
# description's text is gone), a key brings the description back, and the
# damaged recording is refused with one line of output however often the
# folder is read. Usage: demo_smoke_test.sh RUN_DIR
set -u
. "$(dirname "$0")/smoke_common.sh"
smoke_setup "$1"
for tool in import convert; do
    command -v $tool >/dev/null || { echo "SKIP: no $tool"; exit 0; }
done
cp "$run_dir/levels/levels.txt" "$work/levels/"
cp -r "$run_dir/levels/demos" "$work/levels/"
sed -i 's/^start weapons \(.*\) engine 0 /start weapons \1 engine 99 /' "$work/levels/demos/level02.txt"
shots=$work/shots
mkdir -p "$shots"

{
    smoke_start "$work" "$log"
    cat <<INNER
sleep 2
xdotool key space          # the title
sleep 2
import -window root "$shots/description.png" || true
xdotool key d              # the demo
sleep 1
import -window root "$shots/demo1.png" || true
sleep 1
import -window root "$shots/demo2.png" || true
xdotool key a              # ends it
sleep 1
import -window root "$shots/again.png" || true
xdotool key d              # and once more
sleep 1
xdotool key a
sleep 1
INNER
    smoke_quit
} > "$inner"
status=0
smoke_run "$inner" "$log" || status=1

# The view above the status bar, which the demo leaves showing the player's.
same() {
    [ "$(convert "$1" -crop 640x440+0+0 -alpha off rgb:- | md5sum)" = \
      "$(convert "$2" -crop 640x440+0+0 -alpha off rgb:- | md5sum)" ]
}
for shot in description demo1 demo2 again; do
    [ -s "$shots/$shot.png" ] || { echo "no screenshot $shot"; status=1; }
done
if [ $status -eq 0 ]; then
    same "$shots/description.png" "$shots/demo1.png" && { echo "D showed no demo"; status=1; }
    same "$shots/demo1.png" "$shots/demo2.png" && { echo "the demo stood still"; status=1; }
    same "$shots/description.png" "$shots/again.png" || { echo "the description did not come back as it was"; status=1; }
fi
refusals=$(grep -c "Not a demo: .*level02.txt" "$log")
[ "$refusals" -eq 1 ] || { echo "the damaged recording was told $refusals times, not once"; status=1; }
grep -q "Not a demo: .*level02.txt: line 12: not a line of a run" "$log" ||
    { echo "no line naming the damaged recording's line"; status=1; }
rm -rf "$work"
exit $status

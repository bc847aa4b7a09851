#!/bin/sh
# The installed menu entry, AppStream metainfo and man page pass their
# validators with no error, warning or note, and agree with each other and
# with the tree: the entry's command is the installed launcher, its icon is
# installed at every size, the metainfo launches the entry and provides the
# launcher; and the build, the package, the metainfo and the man page
# name one version. Usage: desktop_files_test.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
status=0
fail() {
    echo "FAIL: $*"
    status=1
}
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
prefix=$top/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "cmake --install failed"; exit 1; }
share=$prefix/share
entry=$share/applications/vantrel.desktop
metainfo=$(ls "$share"/metainfo/*.metainfo.xml)
page=$share/man/man6/vantrel.6

report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate failed"
[ -z "$report" ] || fail "desktop-file-validate: $report"
appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli validate"
report=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
    fail "man could not format the page"
[ -z "$report" ] || fail "man --warnings: $report"
report=$(groff -ww -z -man "$page" 2>&1) || fail "groff failed"
[ -z "$report" ] || fail "groff -ww: $report"

value() { sed -n "s/^$1=//p" "$entry"; }
[ -x "$prefix/games/$(value Exec)" ] || fail "Exec=$(value Exec) is not the installed launcher"
for size in 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x$size/apps/$(value Icon).png
    [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x$size" ] || fail "no ${size}x$size icon at $icon"
done
grep -q "<launchable type=\"desktop-id\">vantrel.desktop</launchable>" "$metainfo" || fail "the metainfo launches no vantrel.desktop"
grep -q "<binary>vantrel</binary>" "$metainfo" || fail "the metainfo provides no vantrel"
[ "$(basename "$metainfo")" = "$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo").metainfo.xml" ] ||
    fail "the metainfo file is not named after its id"

# One version everywhere: the build's, the package's, the metainfo's newest
# release and the man page's.
src=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(vantrel VERSION \([^ ]*\) .*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || fail "no version in CMakeLists.txt"
[ "$(sed -n '1s/^vantrel (\(.*\)) .*/\1/p' "$src/debian/changelog")" = "$version" ] ||
    fail "debian/changelog is not at version $version"
[ "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)" = "$version" ] ||
    fail "the metainfo's newest release is not $version"
grep -q "^\.TH VANTREL 6 [^ ]* \"Vantrel $version\"" "$page" || fail "the man page is not of version $version"
exit $status

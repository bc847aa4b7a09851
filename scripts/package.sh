#!/bin/sh
# Builds the Debian package of Vantrel and checks it with lintian.
# Usage: scripts/package.sh [OUTPUT_DIR]   (default: dist/ in the tree)
#
# Installs what the package build needs (debhelper, lintian and the build
# dependencies of debian/control), copies the source tree without its
# build folders to a scratch folder, runs dpkg-buildpackage there (the test
# suite does not run), and copies the .deb to OUTPUT_DIR. Fails when the
# build fails or lintian reports an error or a warning. Set
# VANTREL_PACKAGE_JOBS to limit the build's parallel jobs.
set -e
case ${1:-} in
"") out="" ;;
/*) out=$1 ;;
*) out=$(pwd)/$1 ;;
esac
cd "$(dirname "$0")/.."
top=$(pwd)
out=${out:-$top/dist}
jobs=${VANTREL_PACKAGE_JOBS:-$(nproc)}

. scripts/setup.sh
VANTREL_PACKAGES="debhelper dpkg-dev fakeroot lintian"
vantrel_install_packages
if ! dpkg-checkbuilddeps >/dev/null 2>&1; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get build-dep -y -qq ./
fi

version=$(dpkg-parsechangelog -S Version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/vantrel-$version
mkdir "$src"
tar -C "$top" --exclude=./.git --exclude='./build*' --exclude='./obj-*' --exclude=./dist \
    --exclude=./debian/vantrel --exclude=./debian/.debhelper -cf - . | tar -C "$src" -xf -

start=$(date +%s)
(cd "$src" && DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc -b) > "$work/build.log" 2>&1 || {
    tail -n 40 "$work/build.log"
    echo "package.sh: the package build failed" >&2
    exit 1
}
built=$(date +%s)
echo "Package built in $((built - start)) s"

changes=$(ls "$work"/vantrel_"$version"_*.changes)
lintian --display-info --fail-on error,warning "$changes" || status=$?
checked=$(date +%s)
echo "lintian ran in $((checked - built)) s"
[ "${status:-0}" -eq 0 ] || { echo "package.sh: lintian found errors or warnings" >&2; exit 1; }

mkdir -p "$out"
cp "$work"/vantrel_"$version"_*.deb "$out"/
echo "The package is in $out:"
ls "$out"/vantrel_"$version"_*.deb

#!/usr/bin/env bash
# Test of the Debian package: scripts/package.sh packages BUILD into a scratch folder; the
# package is checked (name, dependencies computed from the libraries) and extracted into a
# scratch root with dpkg-deb -x, where the installed tool runs: --version, models, install
# and list on a scratch registry, a session in windows (its desktop library loaded, no
# display found), and man -l of its installed page.
# Usage: package_test.sh BUILD VERSION
set -uo pipefail
build=$(realpath "$1") version=$2
here=$(dirname "$(realpath "$0")")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

deb=$("$here/package.sh" "$build" "$scratch/out" 2>"$scratch/package.log") ||
    { cat "$scratch/package.log" >&2; fail "scripts/package.sh"; exit 1; }
[ "$(basename "$deb")" = "linvane_${version}_$(dpkg --print-architecture).deb" ] ||
    fail "package file name: $deb"
depends=$(dpkg-deb -f "$deb" Depends)
# SDL2 comes from the desktop library, which the tool loads only for a session in windows.
for library in libc6 libstdc++6 libfreetype6 libpng16-16 libsdl2-2.0-0; do
    grep -q "\b$library\b" <<<"$depends" || fail "Depends lacks $library: $depends"
done
grep -q linvhost <<<"$depends" && fail "Depends names the package's own library: $depends"

root=$scratch/root
dpkg-deb -x "$deb" "$root" || { fail "dpkg-deb -x"; exit 1; }
linvane=$root/usr/bin/linvane
export LINVANE_REGISTRY=$scratch/registry.reg
out=$("$linvane" --version) || fail "--version exited $?"
grep -qx "linvane $version" <<<"$out" || fail "--version: $out"
grep -q "^liblinvprop.so $version LINVPROP" <<<"$out" || fail "--version: $out"
"$linvane" models | grep -q '^ZelkorHubZ4 ' || fail "models lists no ZelkorHubZ4"
"$linvane" reg init || fail "reg init exited $?"
"$linvane" install ZelkorHubZ4 --ip 10.0.0.20 >/dev/null || fail "install exited $?"
out=$("$linvane" list)
grep -qF "port 4  COM8" <<<"$out" || fail "list: $out"
[ -f "$LINVANE_REGISTRY" ] || fail "no registry written"
out=$(DISPLAY=:1987 "$linvane" props COM5 --ui window </dev/null 2>&1)
grep -q "^linvane: cannot open the display :1987" <<<"$out" ||
    fail "a session in windows did not load the packaged desktop library: $out"
page=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/linvane.1.gz" 2>&1)
grep -q "^NAME" <<<"$page" && grep -q "LINVANE_REGISTRY" <<<"$page" ||
    fail "man -l of the installed page: $page"
exit $failed

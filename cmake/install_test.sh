#!/usr/bin/env bash
# Test of the installed tree: installs BUILD into a scratch prefix, moves the prefix, checks
# the layout and the run paths (relative, with no build or source folder in them), then
# runs the moved tool with the build and source folders out of reach (an empty file system
# mounted over each in a private mount namespace): --version, install, list, a Help button
# that reads the installed help file, and a session in windows that loads the installed
# desktop library (and finds no display there).
# Usage: install_test.sh BUILD SOURCE VERSION
set -uo pipefail
build=$(realpath "$1") source=$(realpath "$2") version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

cmake --install "$build" --prefix "$scratch/first" >/dev/null || { fail "cmake --install"; exit 1; }
mv "$scratch/first" "$scratch/moved"
prefix=$scratch/moved

for file in bin/linvane lib/linvane/liblinvhost.so lib/linvane/liblinvprop.so \
    lib/linvane/liblinvinst.so lib/linvane/liblinvdesktop.so share/linvane/zelnet.hlp \
    share/man/man1/linvane.1.gz \
    share/man/man5/linvane-ui-script.5.gz share/man/man5/linvane-site.5.gz \
    share/bash-completion/completions/linvane share/doc/linvane/README.md \
    share/doc/linvane/ui-script.md share/doc/linvane/site-file.md; do
    [ -f "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/linvane" ] || fail "bin/linvane is not executable"

# file | its run path
for row in "bin/linvane|\$ORIGIN/../lib/linvane" "lib/linvane/liblinvhost.so|\$ORIGIN" \
    "lib/linvane/liblinvprop.so|\$ORIGIN" "lib/linvane/liblinvinst.so|\$ORIGIN" \
    "lib/linvane/liblinvdesktop.so|\$ORIGIN"; do
    file=${row%%|*} expected=${row#*|}
    runpath=$(readelf -d "$prefix/$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')
    [ "$runpath" = "$expected" ] || fail "$file: run path '$runpath', expected '$expected'"
    case $runpath in *"$build"* | *"$source"*) fail "$file: run path names a build folder" ;; esac
done

# What the moved tool does, with nothing but its own tree to read.
cat >"$scratch/run.sh" <<'RUN'
set -u
linvane=$1/bin/linvane
export LINVANE_REGISTRY=$2/r.reg
"$linvane" --version
"$linvane" reg init || echo "reg init failed"
"$linvane" install ZelkorHubZ4 --ip 10.0.0.20 >/dev/null || echo "install failed"
"$linvane" list
printf 'click 1306\ncancel\n' | "$linvane" props COM5 --script -
DISPLAY=:1987 "$linvane" props COM5 --ui window </dev/null
RUN
runner=(env -i PATH=/usr/bin:/bin HOME="$scratch" bash)
if unshare -rm true 2>/dev/null; then
    out=$(unshare -rm bash -c 'mount -t tmpfs none "$1" && mount -t tmpfs none "$2" &&
                                 shift 2 && exec "$@"' - "$build" "$source" \
        "${runner[@]}" "$scratch/run.sh" "$prefix" "$scratch" 2>&1)
else
    # Without mount namespaces: the loader must still take every library from the tree.
    echo "install_test: cannot hide the build folder here; checking the loader's paths" >&2
    out=$(LD_DEBUG=libs "${runner[@]}" "$scratch/run.sh" "$prefix" "$scratch" 2>&1)
    if grep -q "calling init: \($build\|$source\)" <<<"$out"; then
        fail "a library was loaded from the build folder"
    fi
fi
for expected in "linvane $version" "liblinvprop.so $version LINVPROP" \
    "liblinvinst.so $version LINVINST" "ZelkorLinvane\\0000  Zelkor Hub Z 4  10.0.0.20" "port 4  COM8" \
    'help "zelnet.hlp" 2000 "Port Settings"' "linvane: cannot open the display :1987"; do
    grep -qF -- "$expected" <<<"$out" || fail "the moved tool did not print '$expected'"
done
[ $failed -eq 0 ] || echo "$out" >&2
exit $failed

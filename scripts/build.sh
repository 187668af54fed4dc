#!/usr/bin/env bash
# Configures and builds one configuration: `release` (default) into build/, or `asan`
# (AddressSanitizer + UndefinedBehaviorSanitizer) into build-asan/.
set -euo pipefail
cd "$(dirname "$0")/.."
config=${1:-release}
case "$config" in
    release) dir=build; flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLINV_WERROR=ON) ;;
    asan)    dir=build-asan; flags=(-DCMAKE_BUILD_TYPE=Debug -DLINV_SANITIZE=ON -DLINV_WERROR=ON) ;;
    *) echo "usage: scripts/build.sh [release|asan]" >&2; exit 2 ;;
esac
# ccache, when installed, shares compiled objects between work trees of the repository.
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
    flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir"

#!/usr/bin/env bash
# Builds the Debian package linvane_VERSION_ARCH.deb with CPack and prints its path.
#   scripts/package.sh                  a Release build into build-package/, the package there
#   scripts/package.sh BUILD [OUTDIR]   packages the configured build folder BUILD (building
#                                       what the package holds first) into OUTDIR (default BUILD)
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -le 2 ] || { echo "usage: scripts/package.sh [BUILD [OUTDIR]]" >&2; exit 2; }
build=${1:-build-package}
out=${2:-$build}
if [ $# -eq 0 ]; then
    flags=(-DCMAKE_BUILD_TYPE=Release -DLINV_WERROR=ON -DLINV_BENCHMARKS=OFF)
    if command -v ccache >/dev/null; then
        export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
        flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B "$build" -G Ninja "${flags[@]}" >/dev/null
elif [ ! -f "$build/CPackConfig.cmake" ]; then
    echo "package: $build is not a configured build folder" >&2
    exit 2
fi
# The installed targets only: the tests are not part of the package.
cmake --build "$build" --target linvane linvprop linvinst linvane_man >&2
mkdir -p "$out"
cpack --config "$build/CPackConfig.cmake" -B "$out" >&2
rm -rf "$out/_CPack_Packages"
ls "$(realpath "$out")"/linvane_*.deb

#!/usr/bin/env bash
# Builds and runs a libFuzzer target for SECONDS seconds (clang, into build-fuzz/).
#
#   scripts/fuzz.sh TARGET SECONDS     TARGET: regfile, uiscript, rccompile, resblob
#   scripts/fuzz.sh all SECONDS        each target in turn (what CI runs, for a few seconds)
#
# The corpus grows in build-fuzz/corpus/TARGET, seeded from the repository's fixtures;
# a crash, hang or sanitizer report is written to build-fuzz/artifacts/TARGET/ and makes
# the script fail. The last line of each run gives its executions.
set -euo pipefail
cd "$(dirname "$0")/.."
usage() { echo "usage: scripts/fuzz.sh regfile|uiscript|rccompile|resblob|all SECONDS" >&2; exit 2; }
[ $# -eq 2 ] || usage
target=$1 seconds=$2
[[ $seconds =~ ^[0-9]+$ ]] || usage
targets=(regfile uiscript rccompile resblob)
if [ "$target" = all ]; then
    for t in "${targets[@]}"; do "$0" "$t" "$seconds"; done
    exit 0
fi
[[ " ${targets[*]} " == *" $target "* ]] || usage
if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ is not installed (scripts/bootstrap.sh installs it)" >&2
    exit 1
fi

dir=build-fuzz
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
       -DLINV_FUZZ=ON -DLINV_BENCHMARKS=OFF -DLINV_WERROR=ON)
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
    flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" --target "${target}_fuzz" >/dev/null

# Seeds: the fixtures each parser reads.
corpus=$dir/corpus/$target
artifacts=$dir/artifacts/$target
mkdir -p "$corpus" "$artifacts"
case "$target" in
    regfile)   seeds=(host/registry/testdata/*.reg tools/linvane/testdata/*.reg examples/*.reg
                      tools/linvane/default.reg) ;;
    uiscript)  seeds=(host/script/testdata/*.ui tools/linvane/testdata/*.ui) ;;
    rccompile) seeds=(linvprop/res/*.rc linvinst/res/*.rc host/resources/testdata/*.rc) ;;
    resblob)   seeds=("$dir"/host/*.res "$dir"/linvprop/*.res "$dir"/linvinst/*.res) ;;
esac
if [ "$target" = resblob ]; then # compiled blobs of the fixtures' scripts
    cmake --build "$dir" --target linvres_sample linvprop linvinst >/dev/null
fi
for s in "${seeds[@]}"; do
    [ -f "$s" ] && cp "$s" "$corpus/seed-$(basename "$s")"
done
dict=()
[ -f "fuzz/$target.dict" ] && dict=(-dict="fuzz/$target.dict")

echo "== fuzz $target for ${seconds}s"
log=$dir/$target.log
set +e
"$dir/bin/${target}_fuzz" "$corpus" "${dict[@]}" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=65536 -artifact_prefix="$artifacts/" -print_final_stats=1 \
    >"$log" 2>&1
status=$?
set -e
grep -E '^(stat::number_of_executed_units|Done [0-9]+ runs)' "$log" || true
if [ $status -ne 0 ]; then
    tail -n 60 "$log" >&2
    echo "fuzz: $target found a fault (see $log and $artifacts/)" >&2
    exit 1
fi

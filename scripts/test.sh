#!/usr/bin/env bash
# Builds the normal and the sanitizer configuration and runs every test in both, then runs
# each fuzz target for a few seconds so that the targets keep building and running.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
for config in release asan; do
    scripts/build.sh "$config"
    dir=build; [ "$config" = asan ] && dir=build-asan
    echo "== tests ($config)"
    ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$dir" --output-on-failure -j2
done
if command -v clang++ >/dev/null; then
    scripts/fuzz.sh all "${LINV_FUZZ_SECONDS:-5}"
else
    echo "== fuzz: skipped, clang++ is not installed (scripts/bootstrap.sh installs it)"
fi

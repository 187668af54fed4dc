#!/usr/bin/env bash
# Builds the normal and the sanitizer configuration and runs every test in both.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/bootstrap.sh
for config in release asan; do
    scripts/build.sh "$config"
    dir=build; [ "$config" = asan ] && dir=build-asan
    echo "== tests ($config)"
    ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$dir" --output-on-failure -j2
done

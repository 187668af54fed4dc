#!/usr/bin/env bash
# Checks that a shared library defines exactly the dynamic symbols named after it.
# usage: check_exports.sh LIBRARY NAME...
set -euo pipefail
lib=$1; shift
actual=$(nm -D --defined-only "$lib" | awk '{print $NF}' | sort)
expected=$(printf '%s\n' "$@" | sort)
if [ "$actual" != "$expected" ]; then
    echo "exports of $lib differ"
    diff <(echo "$expected") <(echo "$actual") || true
    exit 1
fi
echo "exports of $(basename "$lib"): $(echo $actual)"

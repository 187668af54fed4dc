#!/usr/bin/env bash
# Counts the texts that pictures cut, for each sans-serif face given: every dialog and
# page of both libraries, shown over a 32-port adapter (its tree of ports, a port's
# sheet, Renumber's preview after renumbering every port) and the address prompt. Each
# text wider than its control is one `cut` line of the scripts' transcripts.
# Usage: scripts/fontfit.sh [-v] BUILD_DIR FAMILY...  (-v: list the cut texts)
set -euo pipefail
cd "$(dirname "$0")/.."
verbose=0
[ "${1:-}" = -v ] && { verbose=1; shift; }
[ $# -ge 2 ] || { echo "usage: scripts/fontfit.sh [-v] BUILD_DIR FAMILY..." >&2; exit 2; }
bin=$(cd "$1/bin" && pwd)
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME ARGS...: linvane with the UI script on standard input; the transcript is kept.
run() {
    local name=$1
    shift
    cat > "$work/$name.ui"
    if ! "$bin/linvane" "$@" --script "$work/$name.ui" > "$work/$name.log" 2>&1; then
        echo "fontfit: $name failed:" >&2
        cat "$work/$name.log" >&2
        exit 1
    fi
}

for family in "$@"; do
    if ! fc-list : family | tr ',' '\n' | grep -qx "$family"; then
        echo "fontfit: no face \"$family\" installed" >&2
        exit 1
    fi
    export LINVANE_FONT=$family LINVANE_REGISTRY=$work/registry.reg
    rm -f "$work"/*.log "$LINVANE_REGISTRY"
    "$bin/linvane" reg init > /dev/null
    run install install ZelkorWave32 <<UI
type 1105 "10"
type 1101 "0"
type 1103 "0"
type 1104 "20"
type 1087 "4001"
cuts
ok
UI
    run port props COM5 <<UI
cuts
click 1308
cuts
cancel
cancel
UI
    run adapter props 0000 <<UI
cuts
select 1101 #3
click 1103
cuts
cancel
click 1104
cuts
cancel
click 1105
select 1011 "COM200"
cuts
cancel
select 1101 #0
click 1103
cuts
cancel
cancel
UI
    count=$(cat "$work"/*.log | grep -c '^cut ' || true)
    echo "$family: $count texts cut"
    [ $verbose = 1 ] && grep -h '^cut ' "$work"/*.log | sed 's/^/    /'
done

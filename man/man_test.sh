#!/usr/bin/env bash
# Tests of the manual pages: the coverage check passes on linvane(1) and refuses a copy
# that lacks a command's section, a command's option or a program option, naming it; every
# page renders without a warning.
# Usage: man_test.sh LINVANE CHECK_COVERAGE PAGES_DIR
set -uo pipefail
linvane=$1 check=$2 pages=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

"$check" "$linvane" "$pages/linvane.1" || fail "the coverage check refuses linvane.1"

# name @ sed expression that damages the page @ message the check must print
cases=(
    "no reg show section@/^\.SS \"reg show/d@no section for command 'reg show'"
    "no --skip-bad-lines@s/skip\\\\-bad\\\\-lines/skip/g@'reg import' does not mention option --skip-bad-lines"
    "no -o of reg export@s/\\\\fB\\\\-o\\\\fR|//@'reg export' does not mention option -o"
    "no --version@/^\.B \\\\-\\\\-version$/d@OPTIONS does not mention option --version"
    "no --dcb-hex@s/dcb\\\\-hex/dcb/g@'comm set' does not mention option --dcb-hex"
)
for row in "${cases[@]}"; do
    IFS='@' read -r name edit message <<<"$row"
    sed -e "$edit" "$pages/linvane.1" >"$scratch/page.1"
    if cmp -s "$scratch/page.1" "$pages/linvane.1"; then
        fail "$name: the edit changed nothing"
        continue
    fi
    out=$("$check" "$linvane" "$scratch/page.1" 2>&1)
    status=$?
    [ $status -eq 1 ] || fail "$name: exit status $status, expected 1"
    grep -qF -- "$message" <<<"$out" || fail "$name: expected '$message', got: $out"
done

for page in "$pages"/*.[1-9]; do
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    [ -z "$warnings" ] || fail "$(basename "$page") renders with warnings: $warnings"
done
exit $failed

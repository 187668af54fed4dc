#!/usr/bin/env bash
# Tests of the bash completion in a non-interactive bash: the completion is registered,
# and command lines complete to the commands `linvane --help` lists, options, option
# values, the models, the ports and adapters of a scratch registry, and file names; a
# registry that does not exist is not created by completing.
# Usage: completion_test.sh LINVANE COMPLETION_SCRIPT
set -uo pipefail
linvane=$(realpath "$1") script=$(realpath "$2")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# shellcheck source=linvane.bash
source "$script"
registered=$(complete -p linvane)
[ "$registered" = "complete -F _linvane linvane" ] || fail "complete -p linvane: $registered"

# The completions of a command line whose last word is being completed, sorted, one line.
completions() { # LINE (words separated by single spaces; a trailing space starts a word)
    read -r -a COMP_WORDS <<<"$1"
    COMP_WORDS[0]=$linvane
    [[ $1 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _linvane
    printf '%s\n' "${COMPREPLY[@]}" | sort | xargs
}

"$linvane" --registry r.reg reg init || fail "reg init"
"$linvane" --registry r.reg install ZelkorHubZ2 --ip 10.0.0.20 >/dev/null || fail "install"
touch ports.reg ports.txt
export LINVANE_REGISTRY=$scratch/r.reg
commands=$("$linvane" --help | awk '/^Subcommands:/ {on = 1; next} on && /^  [^ ]/ {print $1}' |
           sort | xargs)
models=$("$linvane" models | awk '{print $1}' | grep '^ZelkorHub' | sort | xargs)

# command line | expected completions
cases=(
    "linvane |$commands"
    "linvane re|reg remove resources"
    "linvane --|--help --registry --version --wait"
    "linvane reg |export import init show"
    "linvane comm |dialog get set"
    "linvane install ZelkorHub|$models"
    "linvane install ZelkorHubZ2 --|--help --ip --json --record --scale --script --tcp-port --ui"
    "linvane props COM5 --ui |terminal window"
    "linvane comm get |COM1 COM2 COM5 COM6"
    "linvane comm set COM|COM1 COM2 COM5 COM6"
    "linvane comm set COM5 --parity |even mark none odd space"
    "linvane comm set COM5 --flow x|xonxoff"
    "linvane comm get COM5 |"
    "linvane remove |0000"
    "linvane props 0|0000"
    "linvane reg import ports.|ports.reg ports.txt"
    "linvane --registry r.reg props --script ports.r|ports.reg"
    "linvane resources linv|linvinst linvprop"
    "linvane doctor --f|--fix"
    "linvane m|manager models"
    "linvane manager --|--help --record --scale --script --ui"
    "linvane site |apply export plan"
    "linvane site plan --|--help --json --prune"
    "linvane site apply ports.r|ports.reg"
    "linvane site apply x.yml --|--dry-run --help --prune"
)
for row in "${cases[@]}"; do
    line=${row%%|*} expected=${row#*|}
    got=$(completions "$line")
    [ "$got" = "$expected" ] || fail "'$line': expected '$expected', got '$got'"
done

# --registry on the command line wins over LINVANE_REGISTRY; a missing file yields no
# names and is not created.
mv r.reg other.reg
got=$(completions "linvane --registry other.reg comm get ")
[ "$got" = "COM1 COM2 COM5 COM6" ] || fail "--registry other.reg: got '$got'"
got=$(completions "linvane comm get ")
[ -z "$got" ] || fail "a missing registry completes to '$got'"
[ ! -e r.reg ] || fail "completing created the registry file"
exit $failed

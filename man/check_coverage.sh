#!/usr/bin/env bash
# Checks that the man page PAGE documents every command and option that `LINVANE --help`
# lists, walking the commands' own --help for their subcommands and options: each command
# needs a subsection (".SS") whose heading begins with its name ("reg export"), and each of
# its options must appear in that subsection; the program's own options must appear in the
# OPTIONS section. Prints what is missing and exits 1; exits 0 when nothing is.
# Usage: check_coverage.sh LINVANE PAGE
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: check_coverage.sh LINVANE PAGE" >&2; exit 2; }
linvane=$1 page=$2

# The page as plain text: font escapes dropped, \- as -, quotes of headings dropped.
text=$(sed -e 's/\\f[BIRP]//g' -e 's/\\-/-/g' -e 's/\\(aq/'"'"'/g' -e 's/^\.SS "\(.*\)"$/.SS \1/' "$page")

# Lines of the list that follows "Subcommands:" or "Options:" in a help text: the first word
# of each entry (a command name, or an option's names such as "-o,--output").
entries() { # SECTION HELP
    awk -v section="$1:" '
        $0 == section { inside = 1; next }
        inside && /^[^ ]/ { inside = 0 }
        inside && /^  [^ ]/ { print $1 }' <<<"$2"
}
# Text of the subsection of COMMAND: from its heading to the next heading.
subsection() {
    awk -v cmd="$1" '
        /^\.S[HS] / { inside = (substr($0, 1, 4) == ".SS " && \
                               (substr($0, 5) == cmd || index(substr($0, 5), cmd " ") == 1)) }
        inside' <<<"$text"
}
# Text of the section NAME (".SH NAME" up to the next ".SH").
section() {
    awk -v name="$1" '/^\.SH / { inside = ($0 == ".SH " name) } inside' <<<"$text"
}

missing=0
# Options of one help text must all appear in BODY (-h/--help is documented once).
check_options() { # WHERE HELP BODY
    local names option
    for names in $(entries Options "$2"); do
        [ "$names" = "-h,--help" ] && continue
        for option in ${names//,/ }; do
            if ! grep -q -- "$option\([^-a-z0-9]\|$\)" <<<"$3"; then
                echo "$page: $1 does not mention option $option" >&2
                missing=1
            fi
        done
    done
}
# A command and its subcommands, depth first.
check_command() { # COMMAND...
    local help body sub
    help=$("$linvane" "$@" --help)
    body=$(subsection "$*")
    if [ -z "$body" ]; then
        echo "$page: no section for command '$*'" >&2
        missing=1
    else
        check_options "the section of '$*'" "$help" "$body"
    fi
    for sub in $(entries Subcommands "$help"); do
        check_command "$@" "$sub"
    done
}

top=$("$linvane" --help)
check_options "OPTIONS" "$top" "$(section OPTIONS)"
for command in $(entries Subcommands "$top"); do
    check_command "$command"
done
exit $missing

#!/usr/bin/env bash
# The control ids of every dialog of both libraries, as the section of docs/ui-script.md
# between its "control ids" markers. Generated from the libraries' own templates (through
# `linvane resources`), so the guide cannot drift from what the dialogs show.
#
#   scripts/ui-ids.sh LINVANE               prints the section
#   scripts/ui-ids.sh LINVANE --write DOC   replaces the section in DOC
#   scripts/ui-ids.sh LINVANE --check DOC   fails, showing the difference, when DOC's is not current
set -euo pipefail
usage() { echo "usage: scripts/ui-ids.sh LINVANE [--write DOC | --check DOC]" >&2; exit 2; }
[ $# -eq 1 ] || [ $# -eq 3 ] || usage
linvane=$1 mode=${2-} doc=${3-}
begin='<!-- control ids: written by scripts/ui-ids.sh from the templates; do not edit -->'
end='<!-- end of control ids -->'

# One table a dialog: each control that has an id, its kind and its text; a control without
# text (an edit field, a drop-down, a list) is named after the label that stands before it
# in the template, as its mnemonic is.
section() {
    local lib
    for lib in linvinst linvprop; do
        "$linvane" resources "$lib" | awk -v lib="lib$lib.so" '
            # A label names the fields after it; several fields after one label (the four
            # parts of an address) are told apart by their place.
            function flush(   i, shown) {
                if (n == 0) return
                printf "%s\n| id | control | text |\n|---|---|---|\n", head
                for (i = 1; i <= n; i++) {
                    shown = text[i]
                    if (shown == "" && named[i] != "")
                        shown = "(" named[i] (uses[named[i]] > 1 ? ", part " place[i] : "") ")"
                    printf "| %s | %s | %s |\n", cid[i], kind[i], shown
                }
                printf "\n"
                n = 0; delete uses
            }
            /^dialog / {
                flush()
                caption = $0
                sub(/^dialog [0-9]+ "/, "", caption); sub(/".*/, "", caption)
                head = sprintf("**%s %s \"%s\"**\n", lib, $2, caption)
                label = ""
                next
            }
            /^  control / {
                t = $0; sub(/^  control [^ ]+ [^ ]+ "/, "", t); sub(/" at [0-9]+,[0-9]+ size .*/, "", t)
                gsub(/&/, "", t); gsub(/\|/, "\\|", t)
                if ($3 == "STATIC" && t ~ /[A-Za-z]/ && length(t) < 40) label = t
                if ($2 == "-") next
                n++; cid[n] = $2; kind[n] = $3; text[n] = t; named[n] = ""
                if (t == "" && label != "") { named[n] = label; place[n] = ++uses[label] }
            }
            END { flush() }'
    done
}

case "$mode" in
    "") section ;;
    --write|--check)
        [ -f "$doc" ] || { echo "ui-ids: no file $doc" >&2; exit 1; }
        grep -qxF "$begin" "$doc" && grep -qxF "$end" "$doc" ||
            { echo "ui-ids: $doc has no control-id markers" >&2; exit 1; }
        new=$(mktemp); trap 'rm -f "$new"' EXIT
        { sed "/^$(printf '%s' "$begin" | sed 's/[][\/.*^$]/\\&/g')\$/q" "$doc"
          echo; section
          sed -n "/^$(printf '%s' "$end" | sed 's/[][\/.*^$]/\\&/g')\$/,\$p" "$doc"; } >"$new"
        if [ "$mode" = --write ]; then
            cp "$new" "$doc"
        elif ! diff -u "$doc" "$new"; then
            echo "ui-ids: the control ids in $doc are not current; run scripts/ui-ids.sh $linvane --write $doc" >&2
            exit 1
        fi ;;
    *) usage ;;
esac

#!/usr/bin/env bash
# Draws the pages and dialogs of both libraries into docs/pictures/ as PNG files, each
# written by a UI script's `picture` action while the page or dialog waits. The
# registry is made here: an adapter installed through the class installer's address
# prompt. Usage: scripts/gallery.sh [BUILD_DIR] (default build/, built beforehand).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$(cd "${1:-build}/bin" && pwd)
out=docs/pictures
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LINVANE_REGISTRY=$work/registry.reg
"$bin/linvane" reg init > /dev/null

# run NAME ARGS...: runs linvane with the UI script read from standard input, written
# to $work/NAME.ui; the transcript goes to $work/NAME.log.
run() {
    local name=$1
    shift
    cat > "$work/$name.ui"
    if ! "$bin/linvane" "$@" --script "$work/$name.ui" > "$work/$name.log" 2>&1; then
        echo "gallery: $name failed:" >&2
        cat "$work/$name.log" >&2
        exit 1
    fi
}

# The class installer's address prompt, filled in, installing an eight-port adapter.
run address-prompt install ZelkorHubZ8 <<UI
type 1105 "10"
type 1101 "0"
type 1103 "0"
type 1104 "20"
type 1087 "4001"
focus 1104
picture "$PWD/$out/address-prompt.png"
ok
UI

# A port's sheet: the Port Settings page, the message box for a baud rate that is no
# number, and the Advanced Settings dialog.
run port-settings props COM5 <<UI
picture "$PWD/$out/port-settings.png"
type 1301 "fast"
ok
picture "$PWD/$out/message-box.png"
answer ok
select 1301 "19200"
click 1308
picture "$PWD/$out/advanced-settings.png"
cancel
cancel
UI

# The adapter's sheet: the Device Configuration page with its tree of ports, and the
# dialogs it opens over the selected row.
run device-configuration props 0000 <<UI
select 1101 #3
picture "$PWD/$out/device-configuration.png"
click 1103
picture "$PWD/$out/port-properties.png"
cancel
click 1104
select-rows 1003 1 2 5
picture "$PWD/$out/copy-port-settings.png"
cancel
click 1105
deselect-rows 1012 5
select 1011 "COM20"
picture "$PWD/$out/renumber-ports.png"
cancel
select 1101 #0
click 1103
picture "$PWD/$out/device-properties.png"
cancel
cancel
UI

# The Device Manager home screen, on the adapter's port 3.
run manager manager <<UI
select 1001 #3
picture "$PWD/$out/manager.png"
click 2
UI

echo "gallery: pictures written to $out/"
ls "$out"

# Bash completion of linvane: commands, options and their values, model names (from
# `linvane models`), port and adapter names (from `linvane list --json` on the registry the
# command line names) and file names where a file is expected.

# The registry file the command line works on, printed only when it exists: completing a
# name never creates the registry.
_linvane_registry() {
    local i registry=
    for ((i = 1; i < COMP_CWORD; i++)); do
        [[ ${COMP_WORDS[i]} == --registry ]] && registry=${COMP_WORDS[i + 1]}
    done
    if [[ -z $registry ]]; then
        registry=${LINVANE_REGISTRY:-${XDG_STATE_HOME:-$HOME/.local/state}/linvane/registry.reg}
    fi
    registry=${registry/#\~/$HOME}
    [[ -f $registry ]] && printf '%s\n' "$registry"
}

# Port names (COM5) and adapter numbers (0000) of the registry, one a line.
_linvane_ports() {
    local registry
    registry=$(_linvane_registry) || return
    "${COMP_WORDS[0]}" --registry "$registry" list --json 2>/dev/null |
        sed -n 's/^ *"comName": "\([^"]*\)",\{0,1\}$/\1/p'
}
_linvane_adapters() {
    local registry
    registry=$(_linvane_registry) || return
    "${COMP_WORDS[0]}" --registry "$registry" list --json 2>/dev/null |
        sed -n 's/^ *"instance": "[^"\\]*\\\\\([^"]*\)",\{0,1\}$/\1/p'
}

_linvane() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local -a words=() # the command and its arguments so far, without options
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            --registry | --script | --record | -o | --output | --ip | --tcp-port | --baud | \
                --data-bits | --parity | --stop-bits | --flow | --dcb-hex | --dialog | --wait | \
                --ui | --scale) ((i++)) ;;
            -*) ;;
            *) words+=("${COMP_WORDS[i]}") ;;
        esac
    done

    COMPREPLY=()
    case $prev in
        --registry | --script | --record | -o | --output)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return ;;
        --parity) mapfile -t COMPREPLY < <(compgen -W "none odd even mark space" -- "$cur"); return ;;
        --stop-bits) mapfile -t COMPREPLY < <(compgen -W "1 1.5 2" -- "$cur"); return ;;
        --flow) mapfile -t COMPREPLY < <(compgen -W "none xonxoff hardware" -- "$cur"); return ;;
        --data-bits) mapfile -t COMPREPLY < <(compgen -W "5 6 7 8" -- "$cur"); return ;;
        --ip | --tcp-port | --baud | --dcb-hex | --dialog | --wait | --scale) return ;;
        --ui) mapfile -t COMPREPLY < <(compgen -W "window terminal" -- "$cur"); return ;;
    esac

    # The command ("install", "reg export"), its arguments so far, and what may come next:
    # its options, and candidates for its first argument (words, and file names).
    local command=${words[0]-} options= candidates= files=
    local -a arguments=("${words[@]:1}")
    if [[ $command == reg || $command == comm || $command == site ]]; then
        command+=" ${words[1]-}"
        arguments=("${words[@]:2}")
    fi
    local first=
    ((${#arguments[@]} == 0)) && first=1
    case $command in
        "")
            options="--registry --wait --version"
            candidates="reg comm models install remove list props manager resources doctor site" ;;
        "reg ") candidates="export import init show" ;;
        "comm ") candidates="get set dialog" ;;
        "site ") candidates="export plan apply" ;;
        "site export") options="-o --output" ;;
        "site plan") options="--prune --json" files=$first ;;
        "site apply") options="--prune --dry-run" files=$first ;;
        models | "reg show" | "reg init") ;;
        install)
            options="--ip --tcp-port --script --record --json --ui --scale"
            [[ $first ]] && candidates=$("${COMP_WORDS[0]}" models 2>/dev/null | awk '{print $1}') ;;
        remove) [[ $first ]] && candidates=$(_linvane_adapters) ;;
        list) options="--json" ;;
        doctor) options="--json --fix" ;;
        props)
            options="--script --record --ui --scale"
            [[ $first ]] && candidates="$(_linvane_ports) $(_linvane_adapters)" ;;
        manager) options="--script --record --ui --scale" ;;
        resources)
            options="--dialog --page --script --record --ui --scale"
            [[ $first ]] && candidates="linvprop linvinst" files=1 ;;
        "reg export") options="-o --output" ;;
        "reg import") options="--skip-bad-lines" files=$first ;;
        "comm get") options="--json"; [[ $first ]] && candidates=$(_linvane_ports) ;;
        "comm set")
            options="--baud --data-bits --parity --stop-bits --flow --dcb-hex"
            [[ $first ]] && candidates=$(_linvane_ports) ;;
        "comm dialog")
            options="--script --record --json --ui --scale"
            [[ $first ]] && candidates=$(_linvane_ports) ;;
        *) return ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options --help" -- "$cur")
        return
    fi
    mapfile -t COMPREPLY < <(compgen -W "$candidates" -- "$cur")
    if [[ $files ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -- "$cur")
    fi
}
complete -F _linvane linvane

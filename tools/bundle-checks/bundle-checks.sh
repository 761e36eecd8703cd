#!/usr/bin/env bash
# Cheap checks of how the plug-in's bundle is linked, run with the tests:
#
#   bundle-checks.sh link-line BUILD_DIR
#       The bundle's link line in a configured build rejects undefined
#       symbols (the framework's --no-undefined is in effect), unless the
#       build is compiled with a sanitizer: then the bundle takes the
#       sanitizer's runtime from the host that loads it and must allow them.
#   bundle-checks.sh sanitized-link-line SOURCE_DIR WORK_DIR
#       Configures WORK_DIR afresh as scripts/asan.sh configures its build
#       (nothing is compiled) and checks its link line as above. Skipped
#       (exit 77) without the compiler that build needs.
#   bundle-checks.sh resolvers MODULE
#       The bundle runs none of its code while a host loads it: no indirect
#       functions, whose resolvers the dynamic loader calls during relocation.
set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The command that links the bundle (kgrt_core_VST3), from the build files.
module_link_line() {
    local dir=$1
    local makefile_link="$dir/CMakeFiles/kgrt_core_VST3.dir/link.txt"
    if [ -f "$makefile_link" ]; then
        tail -n 1 "$makefile_link"
    else
        local ninja
        ninja=$(sed -n 's/^CMAKE_MAKE_PROGRAM:[A-Z]*=//p' "$dir/CMakeCache.txt")
        "${ninja:-ninja}" -C "$dir" -t commands kgrt_core_VST3 | grep -E -- '-o [^ ]*KorvaneGuitarRT\.so' | tail -n 1
    fi
}

# "defs" when the linker rejects undefined symbols, else "undefs": the last of
# --no-undefined / -z defs / -z undefs on the line wins.
undefined_symbol_policy() {
    local policy=undefs previous=""
    local word item
    for word in $1; do
        case "$word" in
            -Wl,*) ;;
            *) continue ;;
        esac
        IFS=, read -r -a items <<< "${word#-Wl,}"
        for item in "${items[@]}"; do
            case "$item" in
                --no-undefined|-zdefs) policy=defs ;;
                -zundefs) policy=undefs ;;
                defs) [ "$previous" = "-z" ] && policy=defs ;;
                undefs) [ "$previous" = "-z" ] && policy=undefs ;;
            esac
            previous=$item
        done
    done
    echo "$policy"
}

check_link_line() {
    local dir=$1 line sanitized expected policy
    line=$(module_link_line "$dir")
    [ -n "$line" ] || fail "no link command for the bundle in $dir"
    sanitized=$(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' "$dir/CMakeCache.txt" | grep -c -- '-fsanitize=' || true)
    if [ "$sanitized" -gt 0 ]; then expected=undefs; else expected=defs; fi
    policy=$(undefined_symbol_policy "$line")
    if [ "$policy" != "$expected" ]; then
        echo "$line" >&2
        if [ "$expected" = undefs ]; then
            fail "the sanitized bundle in $dir is linked rejecting undefined symbols: it cannot take the sanitizer's runtime from its host"
        fi
        fail "the bundle in $dir is linked allowing undefined symbols: a symbol missing from it would pass the build"
    fi
    echo "bundle link line in $dir: undefined symbols $([ "$policy" = defs ] && echo rejected || echo allowed)"
}

case "${1:-}" in
    link-line)
        check_link_line "$2"
        ;;
    sanitized-link-line)
        if ! command -v clang++-14 >/dev/null 2>&1; then
            echo "clang++-14 is not installed (scripts/fuzz.sh and scripts/asan.sh install it): skipped"
            exit 77
        fi
        rm -rf "$3"
        (
            KGRT_ASAN_BUILD="$3"
            source "$2/scripts/setup.sh"
            kgrt_configure_asan
        ) || fail "configuring $3 as scripts/asan.sh does failed"
        check_link_line "$3"
        ;;
    resolvers)
        readelf=${READELF:-readelf}
        relocations=$("$readelf" --relocs --wide "$2" | grep -c 'IRELATIV' || true)
        indirect=$("$readelf" --dyn-syms --wide "$2" | grep 'IFUNC' | grep -vc ' UND ' || true)
        if [ "$relocations" -gt 0 ] || [ "$indirect" -gt 0 ]; then
            "$readelf" --relocs --wide "$2" | grep 'IRELATIV' >&2 || true
            fail "$2 has $relocations IRELATIVE relocations and $indirect indirect functions: their resolvers run while a host loads it"
        fi
        echo "$2: no load-time resolvers"
        ;;
    *)
        echo "usage: $0 link-line BUILD_DIR | sanitized-link-line SOURCE_DIR WORK_DIR | resolvers MODULE" >&2
        exit 2
        ;;
esac

#!/usr/bin/env bash
# Voice speed side by side: the plug-in (through kgrt-host, keyboard play mode)
# against an SFZ player given the same takes of the generated library, on the
# same MIDI, pinned to one core, block 512. Prints CPU seconds (user + sys) of
# each workload with start-up subtracted (a render of silence of the same
# length), the median of several alternating runs: the peer's cost for one
# and the same render can vary several times over between runs, so the
# smallest of a few runs says more about its luck than about its voices.
#
# usage: scripts/bench-voices.sh [SFZ_RENDERER]
#   SFZ_RENDERER: an sfizz_render binary (optional; without it only the
#   plug-in is measured). Environment: KGRT_BUILD (default build), BUNDLE and
#   HOST (another build's plug-in and kgrt-host, to compare two versions), CORE
#   (the core to pin to, default 2), RUNS (default 5), RATES (default
#   "48000 96000").
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KGRT_BUILD:-$root/build}"
renderer="${1:-}"
core="${CORE:-2}"
runs="${RUNS:-5}"
rates="${RATES:-48000 96000}"

bundle="${BUNDLE:-$build/kgrt_core_artefacts/Release/VST3/KorvaneGuitarRT.vst3}"
host="${HOST:-$build/bin/kgrt-host}"
work="$build/bench-voices"
mkdir -p "$work"
export KORVANE_HOME="$work/home" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" HOME="$work/user"
mkdir -p "$HOME"

if [ ! -d "$work/midi" ]; then
    python3 "$root/tools/voice-compare/make_midi.py" "$work/midi"
fi
if [ ! -f "$work/sfz/guitar.sfz" ]; then
    "$build/bin/kgrt-make-library" > "$work/make-library.log"
    inst="$(dirname "$(find "$KORVANE_HOME" -name 'KGRTFg_DBConfig.cf' | head -1)")"
    python3 "$root/tools/voice-compare/export_sfz.py" "$inst" "$work/sfz" > "$work/export.log"
fi

# CPU seconds of one command pinned to the core.
cpu() {
    /usr/bin/time -o "$work/time.txt" -f '%U %S' taskset -c "$core" "$@" > /dev/null 2>&1
    awk '{ printf "%.3f", $1 + $2 }' "$work/time.txt"
}

# Voices only, as the peer plays them: keyboard play mode (one voice per
# note), the amplifier (205) and effects (60) racks off.
product() {   # rate midi seconds
    cpu "$host" render "$bundle" --out "$work/out-product.wav" --midi "$work/midi/$2" --seconds "$3" \
        --rate "$1" --block 512 --param 308=0.5 --param 205=0 --param 60=0
}

peer() {   # rate midi
    cpu "$renderer" --sfz "$work/sfz/guitar.sfz" --midi "$work/midi/$2" --wav "$work/out-peer.wav" \
        -s "$1" -b 512 -p 256 -q 2 --use-eot
}

middle() {   # the median of the numbers given (the lower middle of an even count)
    local sorted
    mapfile -t sorted < <(printf '%s\n' "$@" | sort -g)
    echo "${sorted[$(( (${#sorted[@]} - 1) / 2 ))]}"
}

# One row: the median of $runs alternating runs of the workload and of silence
# of its length, for the plug-in and (when given) the peer.
row() {   # label rate midi seconds silence
    local p=() ps=() q=() qs=()
    for ((i = 0; i < runs; ++i)); do
        p+=("$(product "$2" "$3" "$4")")
        ps+=("$(product "$2" "$5" "$4")")
        if [ -n "$renderer" ]; then
            q+=("$(peer "$2" "$3")")
            qs+=("$(peer "$2" "$5")")
        fi
    done
    local pw ps0 line
    pw="$(middle "${p[@]}")"; ps0="$(middle "${ps[@]}")"
    line="$(awk -v a="$pw" -v b="$ps0" 'BEGIN { printf "%.2f", a - b }')"
    if [ -n "$renderer" ]; then
        local qw qs0
        qw="$(middle "${q[@]}")"; qs0="$(middle "${qs[@]}")"
        line="$(awk -v a="$pw" -v b="$ps0" -v c="$qw" -v d="$qs0" \
            'BEGIN { x = a - b; y = c - d; printf "%.2f / %.2f s (%.2fx)", x, y, (y > 0 ? x / y : 0) }')"
    fi
    printf '| %-32s | %6s | %-26s | start-up %.2f s%s\n' "$1" "$2" "$line" "$ps0" \
        "$([ -n "$renderer" ] && echo " / $(middle "${qs[@]}") s" || true)"
}

echo "| workload                         |   rate | plug-in / peer CPU        |"
for rate in $rates; do
    row "32 sustained notes, 20 s" "$rate" sustain32.mid 20 silence20.mid
    row "64 sustained notes, 20 s" "$rate" sustain64.mid 20 silence20.mid
    row "128 sustained notes, 20 s" "$rate" sustain128.mid 20 silence20.mid
    row "six-string 16th strums, 60 s" "$rate" strum.mid 60 silence60.mid
done

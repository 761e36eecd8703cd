#!/usr/bin/env bash
# Voice speed side by side: the plug-in (through kgrt-host, keyboard play mode)
# against an SFZ player given the same takes of the generated library, on the
# same MIDI, pinned to one core, block 512. Prints CPU seconds (user + sys) of
# each workload with start-up subtracted (a render of silence of the same
# length): the median of several alternating runs with their spread (lowest
# to highest), and the spread of the runs' own ratios. The peer's cost for one
# and the same render can vary several times over between runs, so the
# smallest of a few runs says more about its luck than about its voices.
#
# The peer is compared only where it plays what the plug-in plays: the SFZ
# export (made afresh each run) holds the takes in memory and plays each at the
# plug-in's level, and one render of each side is first checked for the same
# level every quarter second and the same energy at each key's fundamental
# (tools/voice-compare/compare_renders.py). A player that drops voices or
# plays them at another level does other work; such a workload is reported,
# not compared.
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

# The MIDI files, the library and its export are made afresh: an export of an
# older library would give the peer other takes than the plug-in plays.
rm -rf "$work/midi" "$work/sfz"
python3 "$root/tools/voice-compare/make_midi.py" "$work/midi"
"$build/bin/kgrt-make-library" > "$work/make-library.log"
inst="$(dirname "$(find "$KORVANE_HOME" -name 'KGRTFg_DBConfig.cf' | head -1)")"
python3 "$root/tools/voice-compare/export_sfz.py" "$inst" "$work/sfz" > "$work/export.log"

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

spread() {   # "lowest-highest" of the numbers given
    printf '%s\n' "$@" | sort -g | awk 'NR == 1 { low = $1 } { high = $1 } END { printf "%.2f-%.2f", low, high }'
}

# Both sides play the workload alike (see compare_renders.py); prints its verdict.
same_sound() {   # rate midi seconds
    product "$1" "$2" "$3" > /dev/null
    peer "$1" "$2" > /dev/null
    python3 "$root/tools/voice-compare/compare_renders.py" "$work/out-product.wav" "$work/out-peer.wav" "$work/midi/$2"
}

# One row: $runs alternating runs of the workload and of silence of its
# length, for the plug-in and (when given and playing alike) the peer; each
# run's cost is its workload less its silence.
row() {   # label rate midi seconds silence
    local check="" compared=""
    if [ -n "$renderer" ]; then
        if check="$(same_sound "$2" "$3" "$4")"; then compared=1; fi
    fi
    local p=() q=() r=()
    for ((i = 0; i < runs; ++i)); do
        local pw ps qw qs
        pw="$(product "$2" "$3" "$4")"; ps="$(product "$2" "$5" "$4")"
        p+=("$(awk -v a="$pw" -v b="$ps" 'BEGIN { printf "%.3f", a - b }')")
        if [ -n "$compared" ]; then
            qw="$(peer "$2" "$3")"; qs="$(peer "$2" "$5")"
            q+=("$(awk -v a="$qw" -v b="$qs" 'BEGIN { printf "%.3f", a - b }')")
            r+=("$(awk -v x="${p[-1]}" -v y="${q[-1]}" 'BEGIN { printf "%.3f", (y > 0 ? x / y : 0) }')")
        fi
    done
    local line
    line="$(printf '%.2f s (%s)' "$(middle "${p[@]}")" "$(spread "${p[@]}")")"
    if [ -n "$compared" ]; then
        local pm qm
        pm="$(middle "${p[@]}")"; qm="$(middle "${q[@]}")"
        line+="$(printf ' / %.2f s (%s) | %.2fx (runs %s)' "$qm" "$(spread "${q[@]}")" \
            "$(awk -v x="$pm" -v y="$qm" 'BEGIN { printf "%.3f", (y > 0 ? x / y : 0) }')" "$(spread "${r[@]}")")"
    elif [ -n "$renderer" ]; then
        line+=" | not compared"
    fi
    printf '| %-28s | %6s | %s\n' "$1" "$2" "$line"
    if [ -n "$check" ]; then
        printf '|   check: %s\n' "$check"
    fi
}

echo "| workload                     |   rate | plug-in CPU (spread) / peer CPU (spread) | plug-in / peer"
for rate in $rates; do
    row "32 notes every 2 s, 20 s" "$rate" sustain32.mid 20 silence20.mid
    row "64 notes every 2 s, 20 s" "$rate" sustain64.mid 20 silence20.mid
    row "128 notes every 2 s, 20 s" "$rate" sustain128.mid 20 silence20.mid
    row "six-string 16th strums, 60 s" "$rate" strum.mid 60 silence60.mid
done

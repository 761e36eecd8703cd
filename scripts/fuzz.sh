#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time:
# the tab readers on a copy of the real Guitar Pro files, then every other
# reader of outside input (instance state, presets, chord banks, strum
# patterns, riffs, MIDI files, the sample database's configuration, packed
# sample files, tuning files) on the product's own files. Any crash,
# sanitizer report, time-out or memory blow-up fails the script; the input
# that caused it is left in the fuzz build folders' "artifacts".
#
#   scripts/fuzz.sh                                  # 60 s tabs, 15 s per reader
#   FUZZ_SECONDS=600 FUZZ_READER_SECONDS=300 scripts/fuzz.sh
#   FUZZ_READERS="riff midi" scripts/fuzz.sh         # only these readers
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

FUZZ_BUILD="${FUZZ_BUILD:-$KGRT_BUILD/fuzz}"
FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
FUZZ_READER_SECONDS="${FUZZ_READER_SECONDS:-15}"
FUZZ_READERS="${FUZZ_READERS:-state document effects chords pattern riff midi dbconfig packed tuning}"
TESTDATA="${KGRT_TESTDATA:-$KGRT_ROOT/../shared/testdata}/guitarpro"

kgrt_packages+=(clang-14 libclang-rt-14-dev)
kgrt_install_packages

start=$(date +%s)
CC=clang-14 CXX=clang++-14 cmake -S "$KGRT_ROOT/tools/fuzz-tab" -B "$FUZZ_BUILD" $(kgrt_generator_for "$FUZZ_BUILD") -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$FUZZ_BUILD" --parallel "$(nproc)"
echo "Fuzz target built in $(( $(date +%s) - start )) s"

# The fuzzer adds the inputs it finds to its corpus: give it a copy.
corpus="$FUZZ_BUILD/corpus"
artifacts="$FUZZ_BUILD/artifacts"
rm -rf "$corpus"
mkdir -p "$corpus" "$artifacts"
find "$TESTDATA" -maxdepth 1 -type f \( -name '*.gp3' -o -name '*.gp4' -o -name '*.gp5' -o -name '*.gpx' \) \
    -exec cp {} "$corpus/" \;
cp "$KGRT_ROOT/resources/factory/Welcome.gpx" "$corpus/" 2>/dev/null || true
if [ -z "$(ls -A "$corpus")" ]; then
    echo "No Guitar Pro files in $TESTDATA" >&2
    exit 1
fi

"$FUZZ_BUILD/fuzz-tab" \
    -max_total_time="$FUZZ_SECONDS" \
    -rss_limit_mb=2048 \
    -malloc_limit_mb=2048 \
    -timeout=10 \
    -print_final_stats=1 \
    -artifact_prefix="$artifacts/" \
    "$corpus"

# The other readers: one executable in the address-sanitizer build, one reader a run.
# That build compiles the whole product library again; on a machine of fewer than
# four cores it would not fit beside the normal build in CI's time, so it runs
# there only when asked for (FUZZ_READERS_ALWAYS=1).
if [ "$(nproc)" -lt 4 ] && [ -z "${FUZZ_READERS_ALWAYS:-}" ]; then
    echo "Reader fuzzers skipped on $(nproc) cores (FUZZ_READERS_ALWAYS=1 runs them)"
    exit 0
fi
start=$(date +%s)
kgrt_configure_asan
# The sanitized bundle and host come with it at little cost (the product
# library is the fuzz target's): the bundle must link taking the sanitizer's
# runtime from its host, and load in it, or scripts/asan.sh is broken.
cmake --build "$KGRT_ASAN_BUILD" --parallel "$(nproc)" --target kgrt-fuzz-readers KorvaneGuitarRT kgrt-host
echo "Reader fuzz target and sanitized bundle built in $(( $(date +%s) - start )) s"
host_home="$KGRT_ASAN_BUILD/fuzz/host-home"
rm -rf "$host_home"
mkdir -p "$host_home"
KORVANE_HOME="$host_home/Korvane" XDG_CACHE_HOME="$host_home/cache" \
    "$KGRT_ASAN_BUILD/bin/kgrt-host" info "$KGRT_ASAN_BUILD/kgrt_core_artefacts/RelWithDebInfo/VST3/KorvaneGuitarRT.vst3" >/dev/null
echo "The sanitized bundle loads in the sanitized host"
readers_fuzz="$KGRT_ASAN_BUILD/tools/fuzz-readers/kgrt-fuzz-readers"
for reader in $FUZZ_READERS; do
    corpus="$KGRT_ASAN_BUILD/fuzz/$reader/corpus"
    artifacts="$KGRT_ASAN_BUILD/fuzz/$reader/artifacts"
    rm -rf "$corpus"
    mkdir -p "$corpus" "$artifacts"
    KGRT_FUZZ_READER="$reader" KGRT_FUZZ_SEEDS="$corpus" "$readers_fuzz"
    if [ -z "$(ls -A "$corpus")" ]; then
        echo "No seeds for the $reader reader" >&2
        exit 1
    fi
    echo "== $reader"
    KGRT_FUZZ_READER="$reader" "$readers_fuzz" \
        -max_total_time="$FUZZ_READER_SECONDS" \
        -rss_limit_mb=2048 \
        -malloc_limit_mb=1024 \
        -timeout=10 \
        -print_final_stats=1 \
        -artifact_prefix="$artifacts/" \
        "$corpus"
done

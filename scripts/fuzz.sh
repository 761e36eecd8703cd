#!/usr/bin/env bash
# Builds the libFuzzer target of the tab readers with clang and runs it for a
# bounded time on a copy of the real Guitar Pro files. Any crash, sanitizer
# report, time-out or memory blow-up fails the script; the input that caused
# it is left in the fuzz build folder's "artifacts".
#
#   scripts/fuzz.sh               # 60 s
#   FUZZ_SECONDS=600 scripts/fuzz.sh
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

FUZZ_BUILD="${FUZZ_BUILD:-$KGRT_BUILD/fuzz}"
FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
TESTDATA="${KGRT_TESTDATA:-$KGRT_ROOT/../shared/testdata}/guitarpro"

kgrt_packages=(cmake clang-14 libclang-rt-14-dev juce-modules-source juce-tools)
kgrt_install_packages

start=$(date +%s)
CC=clang-14 CXX=clang++-14 cmake -S "$KGRT_ROOT/tools/fuzz-tab" -B "$FUZZ_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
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

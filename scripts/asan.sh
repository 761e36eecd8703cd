#!/usr/bin/env bash
# Builds the product and every test with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) and runs the whole test suite under them.
# Any report fails the run. The same build holds the reader fuzz targets
# (scripts/fuzz.sh).
#
#   scripts/asan.sh                 # everything
#   scripts/asan.sh -R Preset       # only the tests ctest -R selects
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

kgrt_packages+=(clang-14 libclang-rt-14-dev)
kgrt_install_packages

start=$(date +%s)
kgrt_configure_asan
cmake --build "$KGRT_ASAN_BUILD" --parallel "$KGRT_JOBS"
echo "Address-sanitizer build finished in $(( $(date +%s) - start )) s"

# The editor's window tests skip without a display: give them one.
kgrt_start_display
start=$(date +%s)
ctest --test-dir "$KGRT_ASAN_BUILD" --output-on-failure --parallel "$KGRT_JOBS" --timeout 1800 "$@"
echo "Address-sanitizer tests finished in $(( $(date +%s) - start )) s"

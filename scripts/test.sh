#!/usr/bin/env bash
# Builds everything and runs every test. Usable on a fresh Debian 12 machine.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

start=$(date +%s)
kgrt_install_packages
kgrt_configure
kgrt_build
echo "Build finished in $(( $(date +%s) - start )) s"

# Every file reader under a fuzzer, for a bounded time, on the product's own files.
start=$(date +%s)
"$KGRT_ROOT/scripts/fuzz.sh"
echo "Fuzz builds and runs finished in $(( $(date +%s) - start )) s"

kgrt_start_display
cd "$KGRT_BUILD"
# The editor's tests share one X display with every test running beside them,
# and a loaded machine can catch a window or a snapshot half made: a test that
# fails is run once more and fails the run only if it fails again.
status=0
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 --repeat until-pass:2 || status=$?
kgrt_report_window_manager
exit "$status"


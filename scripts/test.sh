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
ctest --output-on-failure --parallel "$(nproc)" --timeout 600


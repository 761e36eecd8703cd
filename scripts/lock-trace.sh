#!/usr/bin/env bash
# Lists every wait a block of the processor meets: runs a test or benchmark
# program with the lock-trace library preloaded (every mutex, read-write
# lock, semaphore, condition, yield, sleep, join and file read is recorded
# with its stack) and reports the ones made with processBlock on the stack,
# each with the other stacks that take the same lock.
#
#   scripts/lock-trace.sh kgrt-tests-plugin --gtest_filter='LiveHeadChoice.*'
#   scripts/lock-trace.sh kgrt-bench --benchmark_filter=LivePageLoads
#
# Offline renders (a bounce) wait by design; read the stacks.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

program="$1"
shift
kgrt_install_packages
kgrt_configure >/dev/null
kgrt_build --target kgrt-lock-trace "$program"

binary=$(find "$KGRT_BUILD" -type f -name "$program" -perm -u+x | head -n 1)
library=$(find "$KGRT_BUILD" -type f -name "libkgrt-lock-trace.so" | head -n 1)
traces="$KGRT_BUILD/lock-traces"
rm -rf "$traces"
mkdir -p "$traces"

kgrt_start_display
status=0
KGRT_LOCK_TRACE_DIR="$traces" LD_PRELOAD="$library" "$binary" "$@" || status=$?
python3 "$KGRT_ROOT/tools/lock-trace/lock_report.py" "$traces"
exit "$status"

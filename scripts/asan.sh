#!/usr/bin/env bash
# Builds the product (the plug-in bundle included) and every test with
# AddressSanitizer and UndefinedBehaviorSanitizer (clang) and runs the whole
# test suite under them. Any report fails the run, also one from a program a
# test starts (the console host, a tool) whose end the test does not read:
# every report is written to build-asan/sanitizer-reports and shown at the
# end. The same build holds the reader fuzz targets (scripts/fuzz.sh).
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

reports="$KGRT_ASAN_BUILD/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
# One file a process (report.PID). LeakSanitizer's list of the suppressions
# it used is no report: it is not printed.
export ASAN_OPTIONS="$ASAN_OPTIONS:log_path=$reports/report"
export LSAN_OPTIONS="$LSAN_OPTIONS:print_suppressions=0"

# The editor's window tests skip without a display: give them one.
kgrt_start_display
start=$(date +%s)
status=0
ctest --test-dir "$KGRT_ASAN_BUILD" --output-on-failure --parallel "$KGRT_JOBS" --timeout 1800 "$@" || status=$?
echo "Address-sanitizer tests finished in $(( $(date +%s) - start )) s"
kgrt_report_window_manager

if [ -n "$(ls -A "$reports")" ]; then
    for report in "$reports"/*; do
        echo "==== $report"
        cat "$report"
    done
    echo "Sanitizer reports: $(ls "$reports" | wc -l) (in $reports)" >&2
    exit 1
fi
exit "$status"

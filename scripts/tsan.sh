#!/usr/bin/env bash
# Builds the tests whose threads meet (parameter changes from other threads
# while processing, state loads during playback, database loads and switches
# while notes play, preparing at a new rate during a load, several instances
# in any order, the disk thread's reads, the plug-in controller's queues, the
# editor opened and closed while the processor plays) with ThreadSanitizer
# and runs them, KGRT_JOBS test processes at once. Any report or failed test
# fails the run; a suppression needs a comment in tools/tsan-suppressions.txt
# saying why the access is safe.
#
#   scripts/tsan.sh                      # every program below
#   scripts/tsan.sh kgrt-tests-plugin    # only the programs named
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

# Every program whose code meets another thread: the processor and its
# controller, the engine with its loading and disk threads, the parameter
# list, the control module and generators (players the audio thread ticks
# while other threads start and stop them), the racks (their units take
# changes and hand them to the audio thread), the preset and tab readers
# (loaded on other threads than they are used on) and the editor's pages.
# The end-to-end tests are left out: they drive a second, separately
# compiled host process, which doubles the build for no thread of ours
# that the processor tests do not already run.
threaded_tests=(kgrt-tests-plugin kgrt-tests-engine kgrt-tests-ui kgrt-tests-presets kgrt-tests-tab
                kgrt-tests-params kgrt-tests-control kgrt-tests-generators kgrt-tests-amp kgrt-tests-fx)
# Programs named on the command line are built and run alone (after a mend,
# the ones that failed): scripts/tsan.sh kgrt-tests-plugin
if [ "$#" -gt 0 ]; then
    for program in "$@"; do
        [[ " ${threaded_tests[*]} " == *" $program "* ]] || { echo "not a threaded test program: $program" >&2; exit 2; }
    done
    threaded_tests=("$@")
fi

kgrt_install_packages
start=$(date +%s)
kgrt_configure_tsan
cmake --build "$KGRT_TSAN_BUILD" --parallel "$KGRT_JOBS" --target "${threaded_tests[@]}"
echo "Thread-sanitizer build finished in $(( $(date +%s) - start )) s"

# The editor's tests open windows.
kgrt_start_display
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$KGRT_ROOT/tools/tsan-suppressions.txt}"

# Each test runs in a process of its own, as in every other test run (tests
# may leave a setting or a file behind for the rest of their process), run by
# ctest, KGRT_JOBS at once: it goes on past a failed test, shows each
# failure's output (a report's included) as it comes and lists the failures
# at the end.
labels="^($(IFS='|'; echo "${threaded_tests[*]}"))\$"
start=$(date +%s)
status=0
ctest --test-dir "$KGRT_TSAN_BUILD" -L "$labels" --output-on-failure --parallel "$KGRT_JOBS" --timeout 1800 || status=$?
echo "Thread-sanitizer tests finished in $(( $(date +%s) - start )) s"
kgrt_report_window_manager
exit "$status"

#!/usr/bin/env bash
# Builds the tests whose threads meet (parameter changes from other threads
# while processing, state loads during playback, database loads and switches
# while notes play, preparing at a new rate during a load, several instances
# in any order, the disk thread's reads, the plug-in controller's queues, the
# editor opened and closed while the processor plays) with
# ThreadSanitizer and runs them. Any report fails the run; a suppression
# needs a comment in tools/tsan-suppressions.txt saying why the access is safe.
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
threaded_tests=(kgrt-tests-plugin kgrt-tests-engine kgrt-tests-params kgrt-tests-control kgrt-tests-generators
                kgrt-tests-amp kgrt-tests-fx kgrt-tests-presets kgrt-tests-tab kgrt-tests-ui)

kgrt_install_packages
start=$(date +%s)
kgrt_configure_tsan
cmake --build "$KGRT_TSAN_BUILD" --parallel "$KGRT_JOBS" --target "${threaded_tests[@]}"
echo "Thread-sanitizer build finished in $(( $(date +%s) - start )) s"

# The editor's tests open windows.
kgrt_start_display
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$KGRT_ROOT/tools/tsan-suppressions.txt}"
start=$(date +%s)
for test in "${threaded_tests[@]}"; do
    echo "== $test"
    (cd "$KGRT_TSAN_BUILD/tests" && KGRT_SOURCE_DIR="$KGRT_ROOT" "./$test")
done
echo "Thread-sanitizer tests finished in $(( $(date +%s) - start )) s"

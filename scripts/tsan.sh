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
# The processor's and the engine's tests take longest: they start first.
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

# Each program runs in GoogleTest shards, KGRT_JOBS shards at once: a program
# alone under the checker runs on one core for most of its time. A shard that
# fails (a report ends it) does not stop the others; the run fails at the end.
shards=8
logs="$KGRT_TSAN_BUILD/tsan-logs"
rm -rf "$logs"
mkdir -p "$logs"

run_shard() {
    local test=$1 index=$2
    local name="$test.$index" begun status=0
    begun=$(date +%s)
    (cd "$KGRT_TSAN_BUILD/tests" && KGRT_SOURCE_DIR="$KGRT_ROOT" GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$index \
        "./$test") >"$logs/$name.log" 2>&1 || status=$?
    echo "$status" >"$logs/$name.status"
    if [ "$status" -eq 0 ]; then
        echo "passed $test shard $((index + 1))/$shards in $(( $(date +%s) - begun )) s"
    else
        echo "FAILED $test shard $((index + 1))/$shards (exit $status) in $(( $(date +%s) - begun )) s: $logs/$name.log"
    fi
}

start=$(date +%s)
running=0
for test in "${threaded_tests[@]}"; do
    for ((index = 0; index < shards; ++index)); do
        if [ "$running" -ge "$KGRT_JOBS" ]; then
            wait -n || true
            running=$((running - 1))
        fi
        run_shard "$test" "$index" &
        running=$((running + 1))
    done
done
wait
echo "Thread-sanitizer tests finished in $(( $(date +%s) - start )) s"

failed=()
for status in "$logs"/*.status; do
    [ "$(cat "$status")" -eq 0 ] || failed+=("${status%.status}")
done
if [ "${#failed[@]}" -gt 0 ]; then
    for shard in "${failed[@]}"; do
        echo
        echo "== ${shard##*/} (the end of ${shard}.log)"
        tail -n 60 "$shard.log"
    done
    echo
    echo "${#failed[@]} of $(( ${#threaded_tests[@]} * shards )) shards failed"
    exit 1
fi
echo "All $(( ${#threaded_tests[@]} * shards )) shards passed with no report"

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (skipping what is
# there) and configures the build folder. Sourced by test.sh and demo.sh.
set -euo pipefail

KGRT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KGRT_BUILD="${KGRT_BUILD:-$KGRT_ROOT/build}"

kgrt_packages=(
    build-essential cmake pkg-config ninja-build
    juce-modules-source juce-tools
    libstk-dev libboost-math-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    libgl-dev libgl1-mesa-dri
    xvfb xauth twm
)

kgrt_install_packages() {
    local missing=()
    for pkg in "${kgrt_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    if [ "${#missing[@]}" -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -eq 0 ] || sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# Ninja for a new build folder (it schedules the batches better and checks an
# up-to-date tree at once); a folder configured before keeps its generator.
kgrt_generator_for() {
    [ -f "$1/CMakeCache.txt" ] || echo "-GNinja"
}

kgrt_configure() {
    cmake -S "$KGRT_ROOT" -B "$KGRT_BUILD" $(kgrt_generator_for "$KGRT_BUILD") -DCMAKE_BUILD_TYPE=Release
}

kgrt_build() {
    cmake --build "$KGRT_BUILD" --parallel "$(nproc)" "$@"
}

# The editor's window tests need an X display with a window manager (JUCE's
# first desktop window fails on a bare X server). Without a display of the
# user's own, start a virtual one and twm in it for this shell; both are
# stopped when the shell exits, twm first (it crashes when its display goes
# away under it).
kgrt_start_display() {
    if [ -n "${DISPLAY:-}" ]; then
        return
    fi
    local n=97
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do
        n=$((n + 1))
    done
    KGRT_DISPLAY_LOG="$(mktemp -d)"
    Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp >"$KGRT_DISPLAY_LOG/xvfb.log" 2>&1 &
    KGRT_XVFB_PID=$!
    export DISPLAY=":$n"
    trap kgrt_stop_display EXIT
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        sleep 0.1
    done
    if ! kill -0 "$KGRT_XVFB_PID" 2>/dev/null; then
        echo "Xvfb did not start on $DISPLAY:" >&2
        cat "$KGRT_DISPLAY_LOG/xvfb.log" >&2
        return 1
    fi
    local twmrc="$KGRT_DISPLAY_LOG/twmrc"
    cat /etc/X11/twm/system.twmrc "$KGRT_ROOT/scripts/twmrc" > "$twmrc" 2>/dev/null || cp "$KGRT_ROOT/scripts/twmrc" "$twmrc"
    kgrt_keep_window_manager "$twmrc" &
    KGRT_TWM_PID=$!
    for _ in $(seq 50); do
        [ -s "$KGRT_DISPLAY_LOG/twm.pid" ] && break
        sleep 0.1
    done
    # A window manager that fails to start does so while it reads its fonts
    # and takes the screen: watch it for two seconds, not only the first
    # moment. A display without one from the start is a set-up fault.
    for _ in $(seq 20); do
        sleep 0.1
        kgrt_window_manager_is_up || return 1
        if [ -s "$KGRT_DISPLAY_LOG/restarts.log" ]; then
            return 1
        fi
    done
}

# twm's title font is a core X fontset: under a UTF-8 locale it finds no
# fontset for it on a bare Xvfb and exits at once, leaving the display
# without a window manager. The C locale gives it the plain font.
kgrt_run_twm() {
    LC_ALL=C twm -f "$1" >"$KGRT_DISPLAY_LOG/twm.log" 2>&1 &
    echo "$!" > "$KGRT_DISPLAY_LOG/twm.pid"
}

# Runs twm for the display and keeps it running. twm can crash under a long
# run of windows opening and closing (seen: a segfault near the end of a
# full test run, none when the window tests ran alone). That is no fault of
# the tests, but the window tests beside it must not go on without a window
# manager: twm is started again at once, and the run's log says so with the
# time, how it ended and what it printed (also kept in restarts.log). One
# that ends within seconds of starting five times in a row is given up, and
# that is said too; kgrt_window_manager_is_up then tells.
kgrt_keep_window_manager() {
    local twmrc="$1" pid status quick=0 started
    trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; exit 0' TERM
    while :; do
        kgrt_run_twm "$twmrc"
        pid=$(cat "$KGRT_DISPLAY_LOG/twm.pid")
        started=$(date +%s)
        status=0
        wait "$pid" || status=$?
        if [ -e "$KGRT_DISPLAY_LOG/stopping" ]; then
            exit 0
        fi
        {
            echo "$(date -u '+%Y-%m-%d %H:%M:%S UTC'): twm on $DISPLAY ended ($(kgrt_describe_end "$pid" "$status")); starting it again. What it printed:"
            sed 's/^/    /' "$KGRT_DISPLAY_LOG/twm.log"
        } | tee -a "$KGRT_DISPLAY_LOG/restarts.log" >&2
        if [ $(( $(date +%s) - started )) -lt 5 ]; then
            quick=$((quick + 1))
        else
            quick=0
        fi
        if [ "$quick" -ge 5 ]; then
            echo "twm on $DISPLAY ended five times within seconds of starting; it is not started again" | tee -a "$KGRT_DISPLAY_LOG/restarts.log" >&2
            rm -f "$KGRT_DISPLAY_LOG/twm.pid"
            exit 1
        fi
    done
}

# How twm ended: its exit status or signal, and the kernel's line on it
# where the kernel logged one (a segfault's address).
kgrt_describe_end() {
    local pid="$1" status="$2" how line
    if [ "$status" -gt 128 ]; then
        how="signal $((status - 128))"
    else
        how="exit status $status"
    fi
    line=$(dmesg 2>/dev/null | grep -F "twm[$pid]" | tail -n 1) || true
    if [ -n "$line" ]; then
        how="$how; kernel: ${line#*] }"
    fi
    echo "$how"
}

# True while the display's twm runs; otherwise says so, with what it printed.
kgrt_window_manager_is_up() {
    [ -n "${KGRT_TWM_PID:-}" ] || return 0   # the user's own display
    local pid
    pid=$(cat "$KGRT_DISPLAY_LOG/twm.pid" 2>/dev/null) && kill -0 "$pid" 2>/dev/null && return 0
    echo "twm is not running on $DISPLAY; what it printed:" >&2
    sed 's/^/    /' "$KGRT_DISPLAY_LOG/twm.log" >&2
    return 1
}

# Whether twm had to be started again during the run. The run's log says
# so; only a failed test fails the run.
kgrt_report_window_manager() {
    if [ -z "${KGRT_DISPLAY_LOG:-}" ] || [ ! -s "$KGRT_DISPLAY_LOG/restarts.log" ]; then
        return 0
    fi
    echo "twm was started again during the tests:" >&2
    sed 's/^/    /' "$KGRT_DISPLAY_LOG/restarts.log" >&2
}

kgrt_stop_display() {
    if [ -n "${KGRT_TWM_PID:-}" ]; then
        touch "$KGRT_DISPLAY_LOG/stopping"
        kill "$KGRT_TWM_PID" 2>/dev/null || true
        wait "$KGRT_TWM_PID" 2>/dev/null || true
        KGRT_TWM_PID=""
    fi
    if [ -n "${KGRT_XVFB_PID:-}" ]; then
        kill "$KGRT_XVFB_PID" 2>/dev/null || true
        wait "$KGRT_XVFB_PID" 2>/dev/null || true
        KGRT_XVFB_PID=""
    fi
}

# The sanitizer builds: separate folders, each compiled once with its
# sanitizer throughout (JUCE's modules included) and RelWithDebInfo for
# readable reports. The address build also instruments for libFuzzer, so the
# reader fuzz targets and the whole test suite share one build.
KGRT_ASAN_BUILD="${KGRT_ASAN_BUILD:-$KGRT_ROOT/build-asan}"
KGRT_TSAN_BUILD="${KGRT_TSAN_BUILD:-$KGRT_ROOT/build-tsan}"

# How many compilers the sanitizer builds run at once (they are heavy: set
# KGRT_JOBS lower on a shared machine), and ccache when it is installed.
KGRT_JOBS="${KGRT_JOBS:-$(nproc)}"
kgrt_launcher=()
if command -v ccache >/dev/null 2>&1; then
    kgrt_launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

kgrt_configure_asan() {
    local flags="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-omit-frame-pointer -fno-sanitize=vptr"
    # clang links the sanitizer runtime into executables only: the plug-in
    # bundle takes its sanitizer symbols from the (sanitized) host that loads
    # it, and the project's CMakeLists.txt takes the framework's
    # --no-undefined off the bundle in a sanitized build.
    local link="-fsanitize=address,undefined"
    CC=clang-14 CXX=clang++-14 cmake -S "$KGRT_ROOT" -B "$KGRT_ASAN_BUILD" $(kgrt_generator_for "$KGRT_ASAN_BUILD") -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKGRT_BUILD_BENCH=OFF -DKGRT_FUZZ=ON "${kgrt_launcher[@]}" \
        "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
        "-DCMAKE_EXE_LINKER_FLAGS=$link" "-DCMAKE_SHARED_LINKER_FLAGS=$link" \
        "-DCMAKE_MODULE_LINKER_FLAGS=$link" >/dev/null
}

kgrt_configure_tsan() {
    local flags="-fsanitize=thread -fno-omit-frame-pointer"
    cmake -S "$KGRT_ROOT" -B "$KGRT_TSAN_BUILD" $(kgrt_generator_for "$KGRT_TSAN_BUILD") -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKGRT_BUILD_BENCH=OFF \
        "${kgrt_launcher[@]}" "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
        "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread" \
        "-DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=thread" >/dev/null
}

# Sanitizer reports stop the run with a stack; leaks are reported at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$KGRT_ROOT/tools/lsan-suppressions.txt}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1:suppressions=$KGRT_ROOT/tools/ubsan-suppressions.txt}"

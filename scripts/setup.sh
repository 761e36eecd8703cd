#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (skipping what is
# there) and configures the build folder. Sourced by test.sh and demo.sh.
set -euo pipefail

KGRT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KGRT_BUILD="${KGRT_BUILD:-$KGRT_ROOT/build}"

kgrt_packages=(
    build-essential cmake pkg-config
    juce-modules-source juce-tools
    libstk-dev libboost-math-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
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

kgrt_configure() {
    cmake -S "$KGRT_ROOT" -B "$KGRT_BUILD" -DCMAKE_BUILD_TYPE=Release
}

kgrt_build() {
    cmake --build "$KGRT_BUILD" --parallel "$(nproc)" "$@"
}

#!/usr/bin/env bash
# Builds the plug-in and its console host, then renders a short demo through
# the real VST3 bundle and says where the WAV file is.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

kgrt_install_packages
kgrt_configure
kgrt_build --target KorvaneGuitarRT kgrt-host

bundle="$KGRT_BUILD/kgrt_core_artefacts/Release/VST3/KorvaneGuitarRT.vst3"
host="$KGRT_BUILD/bin/kgrt-host"
out="$KGRT_BUILD/demo"
mkdir -p "$out"

"$host" info "$bundle"
"$host" render "$bundle" --out "$out/demo.wav" --seconds 4 --tempo 100 --playing \
    --midi-out "$out/demo-out.mid" --save-state "$out/demo-state.bin"
echo
echo "Demo rendered: $out/demo.wav"

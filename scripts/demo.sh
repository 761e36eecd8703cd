#!/usr/bin/env bash
# Builds the plug-in, its console host and the sample-library generator,
# makes the demo library, then renders a short riff through the real VST3
# bundle and says where the WAV file is. The product's folders go to
# build/demo/home unless KORVANE_HOME is set.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

kgrt_install_packages
kgrt_configure
kgrt_build --target KorvaneGuitarRT kgrt-host kgrt-make-library

out="$KGRT_BUILD/demo"
mkdir -p "$out"
export KORVANE_HOME="${KORVANE_HOME:-$out/home}"
export XDG_CACHE_HOME="${XDG_CACHE_HOME:-$out/cache}"

bundle="$KGRT_BUILD/kgrt_core_artefacts/Release/VST3/KorvaneGuitarRT.vst3"
host="$KGRT_BUILD/bin/kgrt-host"

"$KGRT_BUILD/bin/kgrt-make-library"
"$host" info "$bundle"
"$host" render "$bundle" --out "$out/demo.wav" --midi "$KGRT_ROOT/scripts/demo-riff.mid" \
    --tempo 100 --playing --midi-out "$out/demo-out.mid" --save-state "$out/demo-state.bin"
echo
echo "Demo rendered: $out/demo.wav"

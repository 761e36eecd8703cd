// Cost of the triple amp head per 512-frame stereo block, per channel and
// voicing, with a guitar-level sine; every voicing runs its four-band gain
// stage at four times the rate, and Mod and Vin their bass-boost branch.

#include "amp/heads/KVGuitarAmpTriple.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

static void BM_TripleAmpHeadBlock512 (benchmark::State& state)
{
    const int channel = (int) state.range (0), mode = (int) state.range (1);
    KVGuitarAmpTriple head;
    head.setSampleRate ((float) state.range (2));
    head.setParam (KVGuitarAmpTriple::channel, (float) channel);
    head.setParam (1 + 7 * channel, (float) mode);
    std::vector<float> left (512), right (512);
    long frame = 0;
    const auto fill = [&] {
        for (int i = 0; i < 512; ++i, ++frame)
            left[(size_t) i] = right[(size_t) i] = 0.2f * (float) std::sin (0.0313 * (double) frame);
    };
    // Past the channel and mode crossfades.
    for (int k = 0; k < 200; ++k)
    {
        fill();
        float* const channels[2] = { left.data(), right.data() };
        head.process (512, channels);
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        fill();
        state.ResumeTiming();
        float* const channels[2] = { left.data(), right.data() };
        head.process (512, channels);
        benchmark::DoNotOptimize (left.data());
    }
    static const char* modeNames[3][3] = { { "Pushed", "Clean", "" }, { "Mod", "Vin", "Raw" }, { "Mod", "Vin", "Raw" } };
    state.SetLabel ("channel " + std::to_string (channel + 1) + " " + modeNames[channel][mode]);
}
BENCHMARK (BM_TripleAmpHeadBlock512)
    ->Args ({ 0, 0, 44100 })->Args ({ 0, 1, 44100 })
    ->Args ({ 1, 0, 44100 })->Args ({ 1, 1, 44100 })->Args ({ 1, 2, 44100 })
    ->Args ({ 2, 0, 44100 })->Args ({ 2, 1, 44100 })->Args ({ 2, 2, 44100 })
    ->Args ({ 2, 0, 48000 })
    ->Unit (benchmark::kMicrosecond);

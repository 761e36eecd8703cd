// Cost of the double amp head per 512-frame stereo block, per channel, with
// a guitar-level sine; the triode stages solve each sample directly.

#include "amp/KVGuitarAmpDouble.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

static void BM_DoubleAmpHeadBlock512 (benchmark::State& state)
{
    KVGuitarAmpDouble head;
    head.setChannel ((int) state.range (0));
    std::vector<float> left (512), right (512);
    long frame = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < 512; ++i, ++frame)
            left[(size_t) i] = right[(size_t) i] = 0.2f * (float) std::sin (0.0313 * (double) frame);
        state.ResumeTiming();
        float* const channels[2] = { left.data(), right.data() };
        head.process (512, channels);
        benchmark::DoNotOptimize (left.data());
    }
    state.SetLabel (state.range (0) == 1 ? "channel 2" : "channel 3");
}
BENCHMARK (BM_DoubleAmpHeadBlock512)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);

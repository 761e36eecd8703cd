// Cost of the double amp head per 512-frame stereo block, per channel and
// mode, with a guitar-level sine. The head's triode tables are made (or
// read from the bench's cache folder) before timing, so the stages interpolate
// their tables; the first run computes them and takes a while.

#include "amp/double/KVGuitarAmpDouble.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

static void BM_DoubleAmpHeadBlock512 (benchmark::State& state)
{
    static const char* const names[] = { "channel 1 Push", "channel 1 Clean", "channel 2", "channel 3" };
    const int voicing = (int) state.range (0);
    KVGuitarAmpDouble head;
    bool tabled = head.getTables().waitForAll (600000);
    for (int job = 0; job < 6; ++job)
        tabled = tabled && (head.getTables().getStatus (job) == "cached" || head.getTables().getStatus (job) == "computed");
    head.setChannel (voicing <= 1 ? 0 : voicing - 1);
    head.setMode (0, voicing == 1 ? 1 : 0);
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
    state.SetLabel ((juce::String (names[voicing]) + (tabled ? ", tables" : ", direct solving")).toStdString());
}
BENCHMARK (BM_DoubleAmpHeadBlock512)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);

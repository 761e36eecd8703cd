// Cost of the amplifier rack per 512-frame stereo block (10.67 ms at 48 kHz,
// 11.61 ms at 44.1 kHz) with each head selected: pedal board off, the first
// microphone cabinet on; every head runs its gain stage at four times the rate.

#include "amp/heads/KVGuitarAmpModels.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
void rackWithHead (benchmark::State& state)
{
    const int head = (int) state.range (0);
    const float rate = (float) state.range (1);
    KVGuitarAmpModule rack (nullptr, nullptr);
    rack.setSampleRate (rate);
    rack.selectHead (head);
    rack.setEnabled (true);

    std::vector<float> left (512), right (512);
    float* const io[2] = { left.data(), right.data() };
    const auto fill = [&] {
        for (int i = 0; i < 512; ++i)
            left[(size_t) i] = right[(size_t) i] = 0.3f * (float) std::sin (0.02 * i);
    };
    // Past the rack's fade-in and the head switch.
    for (int k = 0; k < (int) (rate / 512.0f) + 1; ++k)
    {
        fill();
        rack.process (512, io);
    }
    for (auto _ : state)
    {
        fill();
        rack.process (512, io);
        benchmark::DoNotOptimize (left.data());
    }
    state.SetLabel (KVAmpModule::ampTypeStrings_[head].toStdString());
}
} // namespace

BENCHMARK (rackWithHead)->ArgsProduct ({ { 0, 1, 2, 3, 4, 5 }, { 44100, 48000 } })->Unit (benchmark::kMicrosecond);

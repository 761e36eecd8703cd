// The effects rack's cost per 512-frame block at 44.1 and 48 kHz with the compressor,
// the EQ (three bands), the delay (two taps) and the reverb ("Hall") all on.

#include "BenchFxRack.h"

#include <cmath>

static void FxRackAllFourUnits (benchmark::State& state)
{
    BenchFxEngine engine ((float) state.range (0));
    KVFxModuleV1 rack (&engine.instrument, nullptr);
    setUpAllFourFxUnits (rack);

    juce::AudioBuffer<float> buffer (2, 512);
    auto fill = [&buffer]
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.2f * std::sin (0.031f * (float) i + (float) c));
    };
    settleFxRack (rack, buffer, fill);

    const double start = cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state)
    {
        fill();
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        rack.processBlock (context);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * 512);
    reportShareOfCore (state, start, 512, rack.getSampleRate());
}
BENCHMARK (FxRackAllFourUnits)->Arg (44100)->Arg (48000)->Unit (benchmark::kMicrosecond);

// The effects rack's cost per 512-frame block with the compressor, the EQ
// (three bands), the delay (two taps) and the reverb ("Hall") all on.

#include "fx/KVFxModuleV1.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <thread>

static void FxRackAllFourUnits (benchmark::State& state)
{
    KVFxModuleV1 rack (nullptr, nullptr);
    rack.reInit (false);   // prepared, as a host does before playing
    for (int id : { 61, 73, 131, 195 })
        rack.setParameter (id, 1.0f);
    for (int band : { 1, 2 })
    {
        rack.setParameter (115 + band, 1.0f);
        rack.setParameter (123 + band, 1.0f);
        rack.setParameter (83 + band, 300.0f * band);
        rack.setParameter (99 + band, 4.0f);
    }
    for (int tap : { 0, 1 })
    {
        rack.setParameter (135 + tap, 1.0f);
        rack.setParameter (141 + tap, 1.0f);
        rack.setParameter (147 + tap, 4.0f);
    }
    rack.setParameter (132, 4.0f);
    rack.updateBPM (120.0, 4);

    juce::AudioBuffer<float> buffer (2, 512);
    auto fill = [&buffer]
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.2f * std::sin (0.031f * (float) i + (float) c));
    };
    // The convolution engines load their response in the background.
    for (int i = 0; i < 200; ++i)
    {
        fill();
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        rack.processBlock (context);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    for (auto _ : state)
    {
        fill();
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        rack.processBlock (context);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    state.SetItemsProcessed (state.iterations() * 512);
}
BENCHMARK (FxRackAllFourUnits)->Unit (benchmark::kMicrosecond);

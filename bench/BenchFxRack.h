#pragma once

// The effects rack as the benchmarks play it: the compressor, the EQ (three
// bands), the delay (two taps) and the reverb ("Hall") all on, prepared as a
// host does before playing, and past the background load of the reverb's
// response. And a block's CPU time as a share of one core.

#include "engine/KVInstrument.h"
#include "fx/KVFxModuleV1.h"

#include "BenchClock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

/** An engine that only gives the rack its rate. */
struct BenchFxEngine
{
    explicit BenchFxEngine (float rate) { instrument.sampleRate = rate; }
    KVInstrument instrument { 1, false, 512, 1, nullptr, nullptr };
};

inline void setUpAllFourFxUnits (KVFxModuleV1& rack)
{
    rack.reInit (false);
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
}

/** Runs the rack over blocks that `fill` writes while the convolution
    engines load their responses in the background. */
template <typename Fill>
void settleFxRack (KVFxModuleV1& rack, juce::AudioBuffer<float>& buffer, Fill&& fill)
{
    for (int i = 0; i < 200; ++i)
    {
        fill();
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        rack.processBlock (context);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

/** The "core_pct" counter: the audio thread's CPU time per block, from
    `startMicroseconds` (its CPU time before the timed loop) to now, in per
    cent of the block's own length at the given rate (100 takes a whole core). */
inline void reportShareOfCore (benchmark::State& state, double startMicroseconds, int blockFrames, double rate)
{
    const double perBlock = (cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID) - startMicroseconds) / (double) state.iterations();
    state.counters["core_pct"] = 100.0 * perBlock / (1.0e6 * blockFrames / rate);
}

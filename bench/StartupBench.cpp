// What an instance costs to start as a host starts it: construction (the
// default preset, the sample databases loaded on the loading thread), the
// host's prepareToPlay at 48 kHz, a state load from the host and the first
// block, against the generated sample library.

#include "BenchLibrary.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace
{
void runFirstBlock (Kgrt3AudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    buffer.clear();
    processor.processBlock (buffer, midi);
}
} // namespace

static void InstanceStart (benchmark::State& state)
{
    if (! installBenchLibrary())
    {
        state.SkipWithError ("no sample library");
        return;
    }
    juce::MemoryBlock saved;
    {
        Kgrt3AudioProcessor processor;
        processor.waitForLoadingThread();
        processor.getStateInformation (saved);
    }

    using Clock = std::chrono::steady_clock;
    double construction = 0.0, preparation = 0.0, stateLoad = 0.0;
    auto ms = [] (Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double, std::milli> (to - from).count(); };
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        auto processor = std::make_unique<Kgrt3AudioProcessor>();
        processor->enableAllBuses();
        processor->waitForLoadingThread();
        const auto t1 = Clock::now();
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        const auto t2 = Clock::now();
        processor->setStateInformation (saved.getData(), (int) saved.getSize());
        processor->waitForLoadingThread();
        runFirstBlock (*processor);
        const auto t3 = Clock::now();
        construction += ms (t0, t1);
        preparation += ms (t1, t2);
        stateLoad += ms (t2, t3);

        state.PauseTiming();   // the instance's end is not part of its start
        processor.reset();
        state.ResumeTiming();
    }
    const auto n = (double) state.iterations();
    state.counters["construct_ms"] = construction / n;
    state.counters["prepare_ms"] = preparation / n;
    state.counters["state_and_block_ms"] = stateLoad / n;
}
BENCHMARK (InstanceStart)->Unit (benchmark::kMillisecond)->Iterations (5);

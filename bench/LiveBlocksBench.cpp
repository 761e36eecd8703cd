// What each block costs the audio thread when the instrument is played live
// at the smallest buffers an interface offers: the thread CPU time of every
// processBlock at 32 and 64 frames, 48 kHz, 32 notes held, blocks paced like
// a sound card's, 30 s per case. Reports the median, the 99th and 99.9th
// percentiles and the maximum against the block's budget (its own length).
//
// KGRT_LIVE_SECONDS shortens the run (a quick look); the figures that count
// are taken on a quiet machine over the full 30 s.

#include "BenchClock.h"
#include "BenchLibrary.h"
#include "plugin/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr double liveRate = 48000.0;

long threadPageFaults()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

double liveSeconds()
{
    if (const char* s = std::getenv ("KGRT_LIVE_SECONDS"))
        return std::max (1.0, std::atof (s));
    return 30.0;
}

void setHostParameter (Kgrt3AudioProcessor& processor, int id, float value)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == juce::String (id))
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
}

/** A processor as a live host holds it, with 32 notes sounding. */
class LiveSession
{
public:
    LiveSession (int blockFrames, int head, bool everyEffect) : block (blockFrames), buffer (2, blockFrames)
    {
        processor = std::make_unique<Kgrt3AudioProcessor>();
        processor->enableAllBuses();
        processor->waitForLoadingThread();
        if (head >= 0)
            processor->setParameterFromGUI (206, (float) head, nullptr);
        if (everyEffect)
        {
            processor->setParameterFromGUI (60, 1.0f, nullptr);
            for (int unit : { 61, 73, 131, 195 })   // compressor, EQ, echo, reverb
                processor->setParameterFromGUI (unit, 1.0f, nullptr);
        }
        processor->setRateAndBufferSizeDetails (liveRate, block);
        processor->prepareToPlay (liveRate, block);
        processor->waitForLoadingThread();
        // A sustain pedal and 32 notes: every string rings, the voices that
        // take the notes over and the ringing ones all play.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
        for (int i = 0; i < 32; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 100), 0);
    }

    /** One block; returns its thread CPU time in microseconds. */
    double runBlock()
    {
        buffer.clear();
        const long faultsBefore = threadPageFaults();
        const double start = cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID);
        processor->processBlock (buffer, midi);
        const double spent = cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID) - start;
        const long faults = threadPageFaults() - faultsBefore;
        if (spent > worstBlock)
        {
            worstBlock = spent;
            faultsInWorstBlock = faults;
        }
        midi.clear();
        return spent;
    }

    double worstBlock = 0.0;
    long faultsInWorstBlock = 0;

    double budgetMicroseconds() const { return 1.0e6 * block / liveRate; }

    /** Blocks for the given time, each started when a sound card would ask for it. */
    std::vector<double> play (double seconds)
    {
        const int blocks = (int) (seconds * liveRate / block);
        std::vector<double> costs;
        costs.reserve ((size_t) blocks);
        const auto period = std::chrono::duration<double> (block / liveRate);
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < blocks; ++i)
        {
            costs.push_back (runBlock());
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
        return costs;
    }

    std::unique_ptr<Kgrt3AudioProcessor> processor;
    int block;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

double percentile (std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    const auto k = (size_t) std::min ((double) v.size() - 1.0, std::floor (p * (double) v.size()));
    std::nth_element (v.begin(), v.begin() + (long) k, v.end());
    return v[k];
}

void report (benchmark::State& state, const std::vector<double>& costs, double budget)
{
    const double worst = costs.empty() ? 0.0 : *std::max_element (costs.begin(), costs.end());
    state.counters["budget_us"] = budget;
    state.counters["p50_us"] = percentile (costs, 0.5);
    state.counters["p99_us"] = percentile (costs, 0.99);
    state.counters["p999_us"] = percentile (costs, 0.999);
    state.counters["max_us"] = worst;
    state.counters["p999_pct"] = 100.0 * percentile (costs, 0.999) / budget;
    state.counters["max_pct"] = 100.0 * worst / budget;
    state.counters["over_60pct"] = (double) std::count_if (costs.begin(), costs.end(), [budget] (double c) { return c > 0.6 * budget; });
}
} // namespace

// Arguments: block frames, head (-1: the default patch as it stands), every effect on.
static void LiveBlocks (benchmark::State& state)
{
    if (! installBenchLibrary())
    {
        state.SkipWithError ("no sample library");
        return;
    }
    for (auto _ : state)
    {
        LiveSession session ((int) state.range (0), (int) state.range (1), state.range (2) != 0);
        session.play (1.0);   // the notes' attacks and the first loads settle
        const auto costs = session.play (liveSeconds());
        report (state, costs, session.budgetMicroseconds());
        // Page faults the audio thread took in its worst block: memory first
        // touched there, not the product's own work.
        state.counters["worst_block_page_faults"] = (double) session.faultsInWorstBlock;
    }
}
BENCHMARK (LiveBlocks)
    ->Args ({ 32, -1, 0 })->Args ({ 64, -1, 0 })
    ->Args ({ 32, 3, 1 })->Args ({ 64, 3, 1 })
    ->Args ({ 32, 4, 1 })->Args ({ 64, 4, 1 })
    ->Iterations (1)->Unit (benchmark::kMicrosecond)->UseRealTime();

// A head chosen while playing at 64 frames (and at a host's usual 512): the
// worst block of the 0.2 s after each change, against the budget, the steady
// median of the first head, and (worst_to_steady) the steady median of the
// heavier of the two heads of each change.
static void LiveHeadChanges (benchmark::State& state)
{
    if (! installBenchLibrary())
    {
        state.SkipWithError ("no sample library");
        return;
    }
    for (auto _ : state)
    {
        LiveSession session ((int) state.range (0), 0, true);
        session.play (1.0);
        const auto steady = session.play (2.0);
        std::vector<double> afterChange;
        // Both heads play through a switch, so a block after it is measured
        // against the steady block of the heavier of the two.
        double steadyBefore = percentile (steady, 0.5), worstRatio = 0.0;
        for (int head : { 1, 2, 3, 4, 5, 0, 3, 5 })
        {
            session.processor->setParameterFromGUI (206, (float) head, nullptr);
            const auto costs = session.play (0.2);
            const auto worst = std::max_element (costs.begin(), costs.end());
            const double steadyAfter = percentile (session.play (0.5), 0.5);
            const double ratio = *worst / std::max (steadyBefore, steadyAfter);
            worstRatio = std::max (worstRatio, ratio);
            if (std::getenv ("KGRT_LIVE_VERBOSE") != nullptr)
            {
                std::printf ("head %d: worst block %d of %d: %.0f us, %.2f x the heavier head's steady %.0f us; first blocks",
                             head, (int) (worst - costs.begin()), (int) costs.size(), *worst, ratio,
                             std::max (steadyBefore, steadyAfter));
                for (size_t i = 0; i < 6 && i < costs.size(); ++i)
                    std::printf (" %.0f", costs[i]);
                std::printf ("\n");
            }
            afterChange.insert (afterChange.end(), costs.begin(), costs.end());
            steadyBefore = steadyAfter;
        }
        report (state, afterChange, session.budgetMicroseconds());
        state.counters["steady_p50_us"] = percentile (steady, 0.5);
        state.counters["worst_to_steady"] = worstRatio;
    }
}
BENCHMARK (LiveHeadChanges)->Arg (64)->Arg (512)->Iterations (1)->Unit (benchmark::kMicrosecond)->UseRealTime();

// Cabinets and microphones chosen, and tone knobs swept as a host's
// automation sweeps them, while playing at 64 frames through the Lead 800
// (argument 0: cabinets, 1: microphone 1, 2: the head's Presence, Treble,
// Mid and Bass moved a step every block).
static void LiveControlChanges (benchmark::State& state)
{
    if (! installBenchLibrary())
    {
        state.SkipWithError ("no sample library");
        return;
    }
    for (auto _ : state)
    {
        LiveSession session (64, 3, true);
        session.play (1.0);
        std::vector<double> costs;
        const int kind = (int) state.range (0);
        if (kind < 2)
        {
            for (int choice : { 1, 2, 3, 4, 5, 6, 0, 3 })
            {
                setHostParameter (*session.processor, kind == 0 ? 283 : 281, (float) (kind == 0 ? choice : choice % 8));
                const auto after = session.play (0.3);
                costs.insert (costs.end(), after.begin(), after.end());
            }
        }
        else
        {
            const int blocks = (int) (4.0 * liveRate / session.block);
            for (int i = 0; i < blocks; ++i)
            {
                const float value = 5.0f + 5.0f * std::sin (0.01f * (float) i);
                for (int id : { 230, 231, 232, 233 })
                    setHostParameter (*session.processor, id, value);
                costs.push_back (session.runBlock());
            }
        }
        report (state, costs, session.budgetMicroseconds());
    }
}
BENCHMARK (LiveControlChanges)->DenseRange (0, 2)->Iterations (1)->Unit (benchmark::kMicrosecond)->UseRealTime();

// What each block costs the audio thread when the instrument is played live
// at the smallest buffers an interface offers: the thread CPU time of every
// processBlock at 32 and 64 frames, 48 kHz, 32 notes held, blocks paced like
// a sound card's, 30 s per case. Reports the median, the 99th and 99.9th
// percentiles and the maximum against the block's budget (its own length).
//
// KGRT_LIVE_SECONDS shortens the run (a quick look); the figures that count
// are taken on a quiet machine over the full 30 s, pinned to one CPU that
// takes no device interrupts (taskset -c N; /proc/interrupts shows which).
// Beside the figures: what the system did to the thread in the blocks over
// 60% of the budget (switched out, waiting for a CPU, page faults), the
// steal time and the device interrupts of its CPU, and the blocks in which
// the thread slept (slept_blocks); KGRT_LIVE_VERBOSE lists each such block.
// LiveMachineBlocks paces fixed arithmetic the same way: the spikes the
// machine makes on its own. Heads chosen and effects moved while playing
// are measured in LiveHeadChangesBench.cpp and LiveEffectsBench.cpp.

#include "BenchClock.h"
#include "LiveReport.h"
#include "LiveSession.h"
#include "MachineWatch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

using namespace livebench;

namespace
{
/** Arithmetic over a few cache lines, the same every call: its cost does
    not vary with anything but the machine. */
float fixedWork (int rounds)
{
    float x[64];
    for (int i = 0; i < 64; ++i)
        x[i] = (float) i;
    for (int r = 0; r < rounds; ++r)
        for (auto& v : x)
            v = v * 0.999f + 0.5f;
    float sum = 0.0f;
    for (auto v : x)
        sum += v;
    benchmark::DoNotOptimize (sum);
    return sum;
}

/** The rounds of fixedWork that cost the given thread CPU time. */
int fixedWorkRounds (double microseconds)
{
    constexpr int probe = 20000;
    double fastest = 1.0e30;
    for (int i = 0; i < 10; ++i)
    {
        const double start = cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID);
        fixedWork (probe);
        fastest = std::min (fastest, cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID) - start);
    }
    return std::max (1, (int) (probe * microseconds / std::max (fastest, 1.0)));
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
        session.meter.recordBlocks ((size_t) (liveSeconds() * liveRate / session.block) + 1);
        const MachineWatch machine;
        const auto costs = session.play (liveSeconds());
        report (state, costs, session.budgetMicroseconds());
        reportOverBudgetBlocks (state, session.meter.records, session.budgetMicroseconds(), machine);
    }
}
BENCHMARK (LiveBlocks)
    ->Args ({ 32, -1, 0 })->Args ({ 64, -1, 0 })
    ->Args ({ 32, 3, 1 })->Args ({ 64, 3, 1 })
    ->Args ({ 32, 4, 1 })->Args ({ 64, 4, 1 })
    ->Iterations (1)->Unit (benchmark::kMicrosecond)->UseRealTime();

// The machine alone, as LiveBlocks meets it: the same paced thread runs a
// fixed piece of arithmetic as long as a typical block of the instrument
// (10% of the budget) instead of the instrument. Nothing in that work varies
// from block to block, so its blocks over 60% are the machine's: a virtual
// CPU that the host takes away for a while is charged to the thread running
// on it, and not every hypervisor reports that as steal time. LiveBlocks'
// figures are read against these.
static void LiveMachineBlocks (benchmark::State& state)
{
    const int frames = (int) state.range (0);
    const double budget = 1.0e6 * frames / liveRate;
    for (auto _ : state)
    {
        const int rounds = fixedWorkRounds (0.1 * budget);
        BlockMeter meter;
        meter.recordBlocks ((size_t) (liveSeconds() * liveRate / frames) + 1);
        const MachineWatch machine;
        const auto costs = paceBlocks (frames, liveSeconds(),
                                       [&meter, rounds] { return meter.measure ([rounds] { fixedWork (rounds); }); });
        report (state, costs, budget);
        reportOverBudgetBlocks (state, meter.records, budget, machine);
    }
}
BENCHMARK (LiveMachineBlocks)->Arg (32)->Arg (64)->Iterations (1)->Unit (benchmark::kMicrosecond)->UseRealTime();

// Cabinets and microphones chosen, and tone knobs swept as a host's
// automation sweeps them, while playing at 64 frames through the Lead 800
// (argument 0: cabinets, 1: microphone 1, 2: the head's Presence, Treble,
// Mid and Bass moved a step every block; 3: the same through the double
// head's channel 3).
static void LiveControlChanges (benchmark::State& state)
{
    if (! installBenchLibrary())
    {
        state.SkipWithError ("no sample library");
        return;
    }
    for (auto _ : state)
    {
        const int kind = (int) state.range (0);
        LiveSession session (64, kind == 3 ? 5 : 3, true);
        session.play (1.0);
        session.recordFor (8 * 0.3 + 4.0);
        std::vector<double> costs;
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
            static constexpr int lead800Knobs[] = { 230, 231, 232, 233 }, doubleKnobs[] = { 260, 269, 270, 271 };
            const int* knobs = kind == 3 ? doubleKnobs : lead800Knobs;
            const int blocks = (int) (4.0 * liveRate / session.block);
            for (int i = 0; i < blocks; ++i)
            {
                const float value = 5.0f + 5.0f * std::sin (0.01f * (float) i);
                for (int k = 0; k < 4; ++k)
                    setHostParameter (*session.processor, knobs[k], value);
                costs.push_back (session.runBlock());
            }
        }
        report (state, costs, session.budgetMicroseconds());
        reportSleeps (state, session.meter.records);
    }
}
BENCHMARK (LiveControlChanges)->DenseRange (0, 3)->Iterations (1)->Unit (benchmark::kMicrosecond)->UseRealTime();

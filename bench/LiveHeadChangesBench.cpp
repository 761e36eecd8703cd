// A head chosen while playing, at 64 frames and at a host's usual 512:
// every block from the change until the new head has taken over (the rack
// has switched to it and no head waits; for the double head, its tables are
// in place and any that came late have taken over), and 0.5 s after. Heads
// 3, 5 (the double head, chosen for the first time in the instance: its
// channels are built and its tables read on the build worker), 0 and 5
// again, each change timed on its own.
//
// Arguments: block frames; how the head is chosen (way 0: the editor, from
// its own thread; 1: on the audio thread right before a block, as the
// instrument's own audio-thread changes are made (the head is no host
// parameter: a host's automation reaches it through a learned controller);
// 2: a MIDI controller learned to the head, in the block's MIDI; 3: a saved
// session that uses the head, restored into the running instance from
// another thread while the blocks run); the triode tables' cache folder
// (cold 0: it holds every table; 1: empty, the head computes them while it
// plays, for minutes: its changes are timed until a limit of
// max(5 s, KGRT_LIVE_SECONDS)).
//
// Counters: slept_blocks (blocks in which the audio thread gave up its CPU:
// a lock or a wait), the thread CPU time per block (p50, p99, max) and the
// worst wall time against the budget, over every timed block; the same for
// the double head's first choice (double_*), with the time until it took
// over (-1: not within the limit). The sleeps and the CPU time hold at any
// machine load; a block's wall time holds only on a quiet machine.
// KGRT_LIVE_VERBOSE lists each change and its blocks that slept or ran
// over the budget.

#include "BenchLibrary.h"
#include "LiveReport.h"
#include "LiveSession.h"
#include "TriodeCacheFolder.h"
#include "amp/heads/KVGuitarAmpModels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace livebench;

namespace
{
enum class HeadWay { editor = 0, audioThread, learnedController, restoredState };

constexpr int headParameter = 206;
constexpr int doubleHead = 5;
constexpr int headController = 20;          // the MIDI controller learned to the head
constexpr double afterTakeoverSeconds = 0.5;

double headTakeoverLimitSeconds() { return std::max (5.0, liveSeconds()); }

/** The rack plays `head` and waits for no other; the double head also has
    every table in place, and those that came while it played took over. */
bool headHasTakenOver (Kgrt3AudioProcessor& processor, int head)
{
    auto& rack = *processor.getParameterList().ampRack;
    if (rack.getAmpType() != head || rack.getWaitingHead() >= 0)
        return false;
    if (head != doubleHead)
        return true;
    const auto& doubleAmp = rack.getModels().ampDouble;
    return doubleAmp.haveLateTablesTakenOver() || (doubleAmp.isReadyToPlay() && ! doubleAmp.getTables().heldAnyTable());
}

/** The learned controller's value that chooses `head`. */
int headControllerValue (int head)
{
    return (int) std::lround (head * 127.0 / (KVAmpModule::numHeads - 1));
}

/** A saved session for each head, as a live session with every effect on
    would save it: made by an instance that never plays (the double head
    is not built for it). */
std::array<juce::MemoryBlock, KVAmpModule::numHeads> savedSessionsWithEachHead()
{
    std::array<juce::MemoryBlock, KVAmpModule::numHeads> saved;
    Kgrt3AudioProcessor saver;
    saver.enableAllBuses();
    saver.waitForLoadingThread();
    LiveSession::switchEveryEffectOn (saver);
    for (int head = 0; head < KVAmpModule::numHeads; ++head)
    {
        saver.setParameterFromGUI (headParameter, (float) head, nullptr);
        saver.getStateInformation (saved[(size_t) head]);
    }
    return saved;
}

/** One change, timed: every block from it until its head took over, then afterTakeoverSeconds. */
struct HeadChangeTiming
{
    std::vector<LiveBlockRecord> blocks;
    double takeoverMs = -1.0;   // from the change to the end of the block the head took over in
};

/** Starts the change the way it is made; the editor's and a restore's
    run on a thread of their own, returned to be joined. */
std::thread startHeadChange (LiveSession& session, HeadWay way, int head, const juce::MemoryBlock& savedSession)
{
    auto& processor = *session.processor;
    if (way == HeadWay::editor)
        return std::thread ([&processor, head] { processor.setParameterFromGUI (headParameter, (float) head, nullptr); });
    if (way == HeadWay::restoredState)
        return std::thread ([&processor, &savedSession] {
            processor.setStateInformation (savedSession.getData(), (int) savedSession.getSize());
        });
    if (way == HeadWay::learnedController)
        session.midi.addEvent (juce::MidiMessage::controllerEvent (1, headController, headControllerValue (head)), 0);
    return {};
}

HeadChangeTiming timeHeadChange (LiveSession& session, HeadWay way, int head, const juce::MemoryBlock& savedSession)
{
    auto& processor = *session.processor;
    session.recordFor (headTakeoverLimitSeconds() + afterTakeoverSeconds);
    HeadChangeTiming timing;
    const double start = cpuMicroseconds (CLOCK_MONOTONIC);
    auto changer = startHeadChange (session, way, head, savedSession);
    bool onAudioThread = way == HeadWay::audioThread;
    paceBlocksWhile (session.block, headTakeoverLimitSeconds(), [&] {
        session.runBlock ([&] {
            if (onAudioThread)
                processor.setParameterFromAudio (headParameter, (float) head);
            onAudioThread = false;
        });
        if (! headHasTakenOver (processor, head))
            return true;
        timing.takeoverMs = 1.0e-3 * (cpuMicroseconds (CLOCK_MONOTONIC) - start);
        return false;
    });
    session.play (afterTakeoverSeconds);
    if (changer.joinable())
        changer.join();
    timing.blocks = session.meter.records;
    return timing;
}

/** Counters of one change's blocks, under the given prefix. */
void reportHeadChange (benchmark::State& state, const std::string& prefix, const HeadChangeTiming& timing)
{
    double worstWall = 0.0, worstCpu = 0.0;
    int slept = 0;
    for (const auto& r : timing.blocks)
    {
        worstWall = std::max (worstWall, r.wall);
        worstCpu = std::max (worstCpu, r.cpu);
        slept += r.slept() ? 1 : 0;
    }
    state.counters[prefix + "takeover_ms"] = timing.takeoverMs;
    state.counters[prefix + "slept_blocks"] = slept;
    state.counters[prefix + "max_wall_us"] = worstWall;
    state.counters[prefix + "max_cpu_us"] = worstCpu;
}

void listHeadChange (int head, const HeadChangeTiming& timing, const LiveSession& session)
{
    int slept = 0;
    for (const auto& r : timing.blocks)
        slept += r.slept() ? 1 : 0;
    std::printf ("head %d: took over after %.0f ms; %zu blocks timed, %d slept\n", head, timing.takeoverMs,
                 timing.blocks.size(), slept);
    listTroubledBlocks (timing.blocks, session.budgetMicroseconds());
}
} // namespace

static void LiveHeadChanges (benchmark::State& state)
{
    if (! installBenchLibrary())
    {
        state.SkipWithError ("no sample library");
        return;
    }
    const auto way = (HeadWay) state.range (1);
    for (auto _ : state)
    {
        std::array<juce::MemoryBlock, KVAmpModule::numHeads> saved;
        {
            const TriodeCacheFolder warm (false);
            if (way == HeadWay::restoredState)
                saved = savedSessionsWithEachHead();
        }
        const TriodeCacheFolder folder (state.range (2) != 0);
        state.counters["tables_in_cache"] = TriodeCacheFolder::tablesInPlace();
        LiveSession session ((int) state.range (0), 0, true);
        session.processor->getParameterList().setControllerRow (4 + headController, headParameter);
        session.play (1.0);
        session.recordFor (1.0);
        session.play (1.0);
        std::vector<double> steady;
        for (const auto& r : session.meter.records)
            steady.push_back (r.cpu);

        std::vector<LiveBlockRecord> changes;
        bool doubleChosenBefore = false;
        for (int head : { 3, doubleHead, 0, doubleHead })
        {
            const auto timing = timeHeadChange (session, way, head, saved[(size_t) head]);
            if (head == doubleHead && ! doubleChosenBefore)
                reportHeadChange (state, "double_", timing);
            doubleChosenBefore = doubleChosenBefore || head == doubleHead;
            if (liveVerbose())
                listHeadChange (head, timing, session);
            changes.insert (changes.end(), timing.blocks.begin(), timing.blocks.end());
        }
        reportBlockRecords (state, changes, session.budgetMicroseconds());
        state.counters["steady_p50_cpu_us"] = percentile (steady, 0.5);
    }
}
BENCHMARK (LiveHeadChanges)
    ->ArgsProduct ({ { 64, 512 }, { 0, 1, 2, 3 }, { 0, 1 } })
    ->ArgNames ({ "frames", "way", "cold" })
    ->Iterations (1)->Unit (benchmark::kMicrosecond)->UseRealTime();

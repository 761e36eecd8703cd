// Effects moved every block while playing at 64 frames through the Lead 800
// with every effect on: the reverb's type and size (no host parameters:
// from the editor's own thread, or by a MIDI controller learned to them, in
// the block's MIDI), the first EQ band's frequency and the compressor's
// threshold by a host's automation on the audio thread (one value a block,
// or several, as a host that applies its automation points one by one
// before the block). Moves for KGRT_LIVE_SECONDS (30 s), then plays on
// until the reverb's response loads have not changed for 2 s (20 s at most).
//
// Counters: slept_blocks and the thread CPU time per block (p50, p99, max)
// and the worst wall time against the budget while the moves run;
// response_loads while they run and loads_after_stop after, with the time
// from the last move to the last load (last_load_after_stop_ms): how late
// the last values arrive. KGRT_LIVE_VERBOSE lists the blocks that slept or
// ran over the budget.

#include "BenchLibrary.h"
#include "LiveReport.h"
#include "LiveSession.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <thread>
#include <vector>

using namespace livebench;

namespace
{
enum class MoveWay { editor, hostAutomation, learnedController };

struct EffectMove
{
    int id;
    MoveWay way;
    int valuesPerBlock;
};

constexpr int reverbType = 198, reverbSize = 199, eqBand1Frequency = 83, compressorThreshold = 65;
constexpr int moveController = 21;   // the MIDI controller learned to the moved effect
constexpr double quietLoadsSeconds = 2.0, loadsWatchLimitSeconds = 20.0;

constexpr EffectMove effectMoves[] = {
    { reverbType, MoveWay::editor, 1 },
    { reverbType, MoveWay::learnedController, 1 },
    { reverbSize, MoveWay::editor, 1 },
    { reverbSize, MoveWay::learnedController, 1 },
    { eqBand1Frequency, MoveWay::hostAutomation, 1 },
    { compressorThreshold, MoveWay::hostAutomation, 1 },
    { compressorThreshold, MoveWay::hostAutomation, 8 },
};

/** Where the control stands at a step of the move, 0..1: a new value every step. */
double movePosition (int id, int step)
{
    if (id == reverbType)
        return (step % 4) / 3.0;
    if (id == reverbSize)
        return (step % 128) / 127.0;
    return 0.5 + 0.5 * std::sin (0.05 * step);
}

/** The control's value at a position, in its own units. */
float moveValue (int id, double position)
{
    switch (id)
    {
        case reverbType: return (float) std::round (3.0 * position);
        case reverbSize: return (float) (1.0 + std::round (149.0 * position));
        case eqBand1Frequency: return (float) (20.0 * std::pow (1000.0, position));
        default: return (float) (-50.0 + 45.0 * position);
    }
}

int moveControllerValue (int id, int step)
{
    return (int) std::lround (127.0 * movePosition (id, step));
}

int responseLoads (Kgrt3AudioProcessor& processor)
{
    return processor.getFxModule().reverb.getResponseLoads();
}

/** The editor's moves, on a thread of their own, paced like the blocks. */
std::thread startEditorMoves (Kgrt3AudioProcessor& processor, int id, int frames, double seconds)
{
    return std::thread ([&processor, id, frames, seconds] {
        int step = 0;
        paceBlocksWhile (frames, seconds, [&] {
            processor.setParameterFromGUI (id, moveValue (id, movePosition (id, step++)), nullptr);
            return true;
        });
    });
}

/** The moves that reach the audio thread with each block, and the blocks. */
void playAudioThreadMoves (LiveSession& session, const EffectMove& move, double seconds)
{
    int step = 0;
    paceBlocksWhile (session.block, seconds, [&] {
        if (move.way == MoveWay::learnedController)
            session.midi.addEvent (juce::MidiMessage::controllerEvent (1, moveController, moveControllerValue (move.id, step++)), 0);
        session.runBlock ([&] {
            if (move.way != MoveWay::hostAutomation)
                return;
            for (int i = 0; i < move.valuesPerBlock; ++i)
                setHostParameter (*session.processor, move.id, moveValue (move.id, movePosition (move.id, step++)));
        });
        return true;
    });
}

/** After the moves: plays until the reverb's response loads have been
    still for quietLoadsSeconds; returns when the last one came, in ms after
    `stoppedAt` (0: none came). */
double playUntilLoadsSettle (LiveSession& session, double stoppedAt)
{
    int last = responseLoads (*session.processor);
    double lastChange = stoppedAt;
    paceBlocksWhile (session.block, loadsWatchLimitSeconds, [&] {
        session.runBlock();
        const double now = cpuMicroseconds (CLOCK_MONOTONIC);
        const int loads = responseLoads (*session.processor);
        if (loads != last)
        {
            last = loads;
            lastChange = now;
        }
        return now - lastChange < 1.0e6 * quietLoadsSeconds;
    });
    return 1.0e-3 * (lastChange - stoppedAt);
}
} // namespace

static void LiveEffectsMoved (benchmark::State& state)
{
    if (! installBenchLibrary())
    {
        state.SkipWithError ("no sample library");
        return;
    }
    const auto& move = effectMoves[state.range (0)];
    for (auto _ : state)
    {
        LiveSession session (64, 3, true);
        session.processor->getParameterList().setControllerRow (4 + moveController, move.id);
        session.play (1.0);
        const int loadsBefore = responseLoads (*session.processor);
        session.recordFor (liveSeconds());
        if (move.way == MoveWay::editor)
        {
            auto editor = startEditorMoves (*session.processor, move.id, session.block, liveSeconds());
            session.play (liveSeconds());
            editor.join();
        }
        else
        {
            playAudioThreadMoves (session, move, liveSeconds());
        }
        const double stoppedAt = cpuMicroseconds (CLOCK_MONOTONIC);
        const int loadsAtStop = responseLoads (*session.processor);
        const auto moving = session.meter.records;
        session.recordFor (loadsWatchLimitSeconds);
        const double lastLoadMs = playUntilLoadsSettle (session, stoppedAt);

        reportBlockRecords (state, moving, session.budgetMicroseconds());
        state.counters["response_loads"] = loadsAtStop - loadsBefore;
        state.counters["loads_after_stop"] = responseLoads (*session.processor) - loadsAtStop;
        state.counters["last_load_after_stop_ms"] = lastLoadMs;
        state.counters["slept_blocks_after_stop"] = (double) std::count_if (
            session.meter.records.begin(), session.meter.records.end(), [] (const auto& r) { return r.slept(); });
        if (liveVerbose())
        {
            std::printf ("moving:\n");
            listTroubledBlocks (moving, session.budgetMicroseconds());
            std::printf ("after the moves stopped:\n");
            listTroubledBlocks (session.meter.records, session.budgetMicroseconds());
        }
    }
}
BENCHMARK (LiveEffectsMoved)
    ->DenseRange (0, (int) std::size (effectMoves) - 1)
    ->ArgName ("move")
    ->Iterations (1)->Unit (benchmark::kMicrosecond)->UseRealTime();

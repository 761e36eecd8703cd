// The pages' loads while a player plays along a host's transport at 64
// frames, 48 kHz, 32 notes held: another thread does, as fast as it can,
// what a page does while the player runs. One case per page:
// - the riff page (a riff playing): a riff chosen, the time-signature and
//   quantize boxes, the measures control and the tempo slider, in turn;
// - the strum page (a pattern playing): its BPM field and a pattern saved.
// Runs for KGRT_LIVE_SECONDS (30 s).
//
// Counters: slept_blocks (the blocks in which the audio thread gave up its
// CPU: a wait for the page's thread) and the thread CPU time per block, the
// worst wall time against the budget, page_actions (how many changes the
// page made). KGRT_LIVE_VERBOSE lists the blocks that slept or ran over.

#include "BenchLibrary.h"
#include "support/PageActions.h"
#include "LiveReport.h"
#include "LiveSession.h"
#include "control/LocalCtrlModule.h"
#include "presets/KVRiffFile.h"
#include "shared/KVSharedTables.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

using namespace livebench;

namespace
{
constexpr double framesPerQuarter = liveRate / 2.0;   // 120 bpm
constexpr int idPatternIndex = 406, idSeqPlay = 408, idRiffPlay = 409;

/** A host playing from quarter 0 at 120 bpm in 4/4. */
class PlayingTransport final : public juce::AudioPlayHead
{
public:
    PlayingTransport()
    {
        info.setIsPlaying (true);
        info.setBpm (120.0);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    }

    juce::Optional<PositionInfo> getPosition() const override { return info; }

    /** The audio thread, before a block of `frames`. */
    void advanceTo (int64_t frame) { info.setPpqPosition ((double) frame / framesPerQuarter); }

private:
    PositionInfo info;
};

/** Plays along the transport with `playId` started, while a thread does the
    page's action as fast as it can; reports the blocks. */
void runPageLoad (benchmark::State& state, int playId, const std::function<void (Kgrt3AudioProcessor&, int)>& action)
{
    if (! installBenchLibrary())
    {
        state.SkipWithError ("no sample library");
        return;
    }
    for (auto _ : state)
    {
        PlayingTransport transport;
        LiveSession session (64, 3, false);
        auto& processor = *session.processor;
        pageactions::loadEveryStep (processor.getParameterList());
        processor.setPlayHead (&transport);
        int64_t frame = 0;
        auto block = [&] (auto&& beforeBlock) {
            session.runBlock ([&] {
                transport.advanceTo (frame);
                beforeBlock();
            });
            frame += session.block;
            return true;
        };
        block ([&] {
            if (playId == idSeqPlay)
                processor.setParameterFromAudio (idPatternIndex, 0.0f);
            processor.setParameterFromAudio (playId, 1.0f);
        });
        paceBlocksWhile (session.block, 1.0, [&] { return block ([] {}); });

        std::atomic<bool> pageRuns { true };
        std::atomic<int> actions { 0 };
        std::thread page ([&] {
            for (int i = 0; pageRuns.load(); ++i)
            {
                action (processor, i);
                actions = i + 1;
            }
        });
        session.recordFor (liveSeconds());
        paceBlocksWhile (session.block, liveSeconds(), [&] { return block ([] {}); });
        pageRuns = false;
        page.join();
        processor.setPlayHead (nullptr);

        reportBlockRecords (state, session.meter.records, session.budgetMicroseconds());
        state.counters["page_actions"] = actions.load();
        if (liveVerbose())
            listTroubledBlocks (session.meter.records, session.budgetMicroseconds());
    }
}
} // namespace

static void LiveRiffPageLoad (benchmark::State& state)
{
    runPageLoad (state, idRiffPlay, pageactions::riffPage);
}
BENCHMARK (LiveRiffPageLoad)->Iterations (1)->Unit (benchmark::kMicrosecond)->UseRealTime();

static void LiveStrumPageLoad (benchmark::State& state)
{
    runPageLoad (state, idSeqPlay, pageactions::strumPage);
}
BENCHMARK (LiveStrumPageLoad)->Iterations (1)->Unit (benchmark::kMicrosecond)->UseRealTime();

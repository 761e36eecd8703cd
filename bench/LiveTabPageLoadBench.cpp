// What a page's work does to the live audio thread: blocks paced in real
// time at 64 and 256 frames with 32 notes held while another thread does,
// as fast as it can, what a page does.
//
// LiveTabPageLoad: a tab follows the host's playing transport while the tab
// page exports the current track, builds its notice of the notes no string
// reaches, and loads a song every eighth round (the factory song, then an
// eleven-track file, in turn).
// LivePostedChanges: the editor moves the compressor's threshold as fast as
// it can while a MIDI controller learned to it moves it every block: the
// controller's changes wait behind the editor's and the audio thread posts
// them beside the editor's thread.
//
// Counters: slept_blocks (and the longest such block's wall time), CPU time
// per block, the worst wall time against the budget, and the page's rounds.
// KGRT_LIVE_SECONDS sets the time (30 s); KGRT_LIVE_VERBOSE lists the blocks
// that slept or ran over the budget.

#include "BenchLibrary.h"
#include "support/BusyThread.h"
#include "LiveReport.h"
#include "LiveSession.h"
#include "control/LocalCtrlModule.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

namespace tabpageloadsbench
{
constexpr double framesPerQuarter = livebench::liveRate / 2.0;   // 120 bpm
constexpr int compressorThreshold = 65;
constexpr int learnedController = 21;   // its row follows velocity, pressure and the wheel

/** A host's play head that stands where the blocks have brought it. */
class PlayingHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};


/** Plays blocks in real time with the host's play head moving along; `inBlock` runs first in each. */
void playAlong (livebench::LiveSession& session, PlayingHead& head, double seconds, const std::function<void (int)>& inBlock)
{
    int block = 0;
    double frame = 0.0;
    livebench::paceBlocksWhile (session.block, seconds, [&] {
        head.info.setPpqPosition (frame / framesPerQuarter);
        frame += session.block;
        const int i = block++;
        session.runBlock ([&] { inBlock (i); });
        return true;
    });
}

void report (benchmark::State& state, livebench::LiveSession& session, int rounds)
{
    livebench::reportBlockRecords (state, session.meter.records, session.budgetMicroseconds());
    state.counters["page_rounds"] = rounds;
    if (livebench::liveVerbose())
        livebench::listTroubledBlocks (session.meter.records, session.budgetMicroseconds());
}

/** A live session whose tab follows the host's playing transport. */
struct TabSession
{
    explicit TabSession (int frames) : session (frames, 3, false)
    {
        auto& list = session.processor->getParameterList();
        songs = { list.defaultTabPath, juce::String (KGRT_TESTDATA_DIR) + "/guitarpro/Demo_v5.gp5" };
        list.loadTab (songs[0]);
        list.setParameter (411, 1.0f);   // the tab follows the host
        head.info.setIsPlaying (true);
        head.info.setBpm (120.0);
        head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        session.processor->setPlayHead (&head);
    }
    ~TabSession() { session.processor->setPlayHead (nullptr); }

    livebench::LiveSession session;
    PlayingHead head;
    std::vector<juce::String> songs;
};
} // namespace tabpageloadsbench

static void LiveTabPageLoad (benchmark::State& state)
{
    using namespace tabpageloadsbench;
    if (! installBenchLibrary())
    {
        state.SkipWithError ("no sample library");
        return;
    }
    for (auto _ : state)
    {
        TabSession tab ((int) state.range (0));
        auto& processor = *tab.session.processor;
        auto& player = processor.getCtrlModule().getTabPlayer();
        playAlong (tab.session, tab.head, 0.5, [] (int) {});
        tab.session.recordFor (livebench::liveSeconds());
        BusyThread page ([&] (int round) {
            benchmark::DoNotOptimize (player.renderMidi().getNumEvents());
            benchmark::DoNotOptimize (player.describeUnplayedNotes().length());
            if (round % 8 == 7)
                processor.getParameterList().loadTab (tab.songs[(size_t) (round / 8) % tab.songs.size()]);
        });
        playAlong (tab.session, tab.head, livebench::liveSeconds(), [] (int) {});
        page.stop();
        report (state, tab.session, page.rounds);
    }
}
BENCHMARK (LiveTabPageLoad)
    ->Arg (64)->Arg (256)->ArgName ("frames")
    ->Iterations (1)->Unit (benchmark::kMicrosecond)->UseRealTime();

static void LivePostedChanges (benchmark::State& state)
{
    using namespace tabpageloadsbench;
    if (! installBenchLibrary())
    {
        state.SkipWithError ("no sample library");
        return;
    }
    for (auto _ : state)
    {
        livebench::LiveSession session ((int) state.range (0), 3, true);
        auto& processor = *session.processor;
        processor.getParameterList().setControllerRow (4 + learnedController, tabpageloadsbench::compressorThreshold);
        session.play (0.5);
        session.recordFor (livebench::liveSeconds());
        BusyThread editor ([&] (int round) {
            processor.setParameterFromGUI (tabpageloadsbench::compressorThreshold, -40.0f + (float) (round % 30), nullptr);
        });
        int step = 0;
        livebench::paceBlocksWhile (session.block, livebench::liveSeconds(), [&] {
            session.midi.addEvent (juce::MidiMessage::controllerEvent (1, learnedController, 10 + step++ % 100), 0);
            session.runBlock();
            return true;
        });
        editor.stop();
        report (state, session, editor.rounds);
    }
}
BENCHMARK (LivePostedChanges)
    ->Arg (64)->Arg (256)->ArgName ("frames")
    ->Iterations (1)->Unit (benchmark::kMicrosecond)->UseRealTime();

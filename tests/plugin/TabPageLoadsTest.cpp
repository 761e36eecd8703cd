// While a tab plays along with the host, the tab page's work (exports of the
// current track, the notice of unplayable notes, songs loaded, beats jumped
// to, tracks chosen) and changes posted from the editor's thread beside the
// host's own never make the audio thread wait: not one block sleeps, at small
// blocks or large; and what the page asks still lands.

#include "control/LocalCtrlModule.h"
#include "engine/KVCtrlMsg.h"
#include "tab/KVTabFileLoader.h"
#include "support/AudioThreadSleeps.h"
#include "support/BusyThread.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace tabpageloads
{
constexpr double rate = 48000.0;
constexpr double framesPerQuarter = 24000.0;   // 120 bpm
constexpr int compressorThreshold = 65;        // a parameter both the editor and a learned controller move
constexpr int learnedController = 21;
constexpr int controllerRow = 4 + learnedController;   // the rows of controllers follow velocity, pressure and the wheel

/** A processor whose tab follows a playing host, blocks paced as a sound card asks for them. */
struct TabPlayingAlong
{
    explicit TabPlayingAlong (int frames) : block (frames), buffer (2, frames)
    {
        auto& list = fixture.processor->getParameterList();
        songs = { list.defaultTabPath, juce::String (KGRT_TESTDATA_DIR) + "/guitarpro/Demo_v5.gp5" };
        loaded = list.loadTab (songs[0]);
        list.setParameter (411, 1.0f);   // the tab follows the host
        fixture.prepare (rate, block);
        head.info.setIsPlaying (true);
        head.info.setBpm (120.0);
        head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        fixture.processor->setPlayHead (&head);
    }

    ~TabPlayingAlong() { fixture.processor->setPlayHead (nullptr); }

    KVTabPlayer& tab() { return fixture.processor->getCtrlModule().getTabPlayer(); }

    /** Plays `blocks` blocks in real time; `inBlock` runs first, before each block is measured. */
    void play (int blocks, const std::function<void (int)>& inBlock)
    {
        const auto period = std::chrono::duration<double> (block / rate);
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < blocks; ++i)
        {
            head.info.setPpqPosition (frame / framesPerQuarter);
            buffer.clear();
            inBlock (i);
            sleeps.measure ([&] { fixture.processor->processBlock (buffer, midi); });
            midi.clear();
            frame += block;
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
            std::this_thread::sleep_until (next);
        }
    }

    ProcessorFixture fixture;
    FakePlayHead head;
    int block;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    double frame = 0.0;
    std::vector<juce::String> songs;
    bool loaded = false;
    AudioThreadSleeps sleeps;
};

} // namespace tabpageloads

using namespace tabpageloads;

TEST (TabPageLoads, NoBlockSleepsWhileThePageExportsDescribesAndLoadsAndChangesArePostedBesideTheHosts)
{
    for (int frames : { 64, 256 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (frames) + " frames");
        TabPlayingAlong host (frames);
        ASSERT_TRUE (host.loaded);
        auto& processor = *host.fixture.processor;
        processor.getParameterList().setControllerRow (controllerRow, compressorThreshold);
        host.play ((int) (0.3 * rate / frames), [] (int) {});   // the tab starts with the host
        ASSERT_TRUE (host.tab().isOn()) << "the tab plays along";

        // The tab page: an export, the notice, now and then another song.
        int exportedEvents = 0;
        BusyThread page ([&] (int round) {
            exportedEvents = juce::jmax (exportedEvents, host.tab().renderMidi().getNumEvents());
            host.tab().describeUnplayedNotes();
            if (round % 8 == 7)
                processor.getParameterList().loadTab (host.songs[(size_t) (round / 8) % host.songs.size()]);
        });
        // The editor moves a control a learned controller moves too: the
        // controller's changes on the audio thread wait behind the editor's
        // and are posted beside them.
        BusyThread editor ([&] (int round) {
            processor.setParameterFromGUI (compressorThreshold, -40.0f + (float) (round % 30), nullptr);
        });

        host.sleeps = {};
        host.play ((int) (1.5 * rate / frames), [&] (int i) {
            host.midi.addEvent (juce::MidiMessage::controllerEvent (1, learnedController, 10 + i % 100), 0);
        });
        page.stop();
        editor.stop();

        EXPECT_GT (page.rounds, 8) << "the page loaded songs meanwhile";
        EXPECT_GT (exportedEvents, 0) << "the exports had the track";
        if (AudioThreadSleeps::countsTheProductsSleeps)
            EXPECT_EQ (host.sleeps.sleptBlocks, 0) << host.sleeps.describe();
    }
}

namespace tabpageloads
{
/** Steps the host's transport: it plays for a while, stops and stands at
    the start (where a following tab finds its first beat), and plays again. */
void stepTransport (TabPlayingAlong& host, int block, int blocksPerRun)
{
    const bool playing = (block / blocksPerRun) % 2 == 0;
    host.head.info.setIsPlaying (playing);
    if (playing)
        return;
    host.frame = 0.0;
    host.head.info.setPpqPosition (0.0);
}

/** The first track of the current song after `from` that the player can play, or -1. */
int playableTrackAfter (KVTabPlayer& tab, int from)
{
    for (int k = from + 1; k < (int) tab.song->tracks.size(); ++k)
        if (KVTabFileLoader::whyUnplayable (tab.song->tracks[(size_t) k]) == nullptr)
            return k;
    return -1;
}
} // namespace tabpageloads

TEST (TabPageLoads, NoBlockSleepsWhileThePageJumpsChoosesTracksAndLoadsAsTheHostStartsAndStops)
{
    for (int frames : { 64, 256 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (frames) + " frames");
        TabPlayingAlong host (frames);
        ASSERT_TRUE (host.loaded);
        auto& processor = *host.fixture.processor;
        host.play ((int) (0.3 * rate / frames), [] (int) {});
        ASSERT_TRUE (host.tab().isOn()) << "the tab plays along";

        // The tab page: a beat clicked (posted to the audio thread) and the
        // cursor put back after a reload (a jump made on the page's thread),
        // a track chosen, now and then another song.
        std::atomic<int> starts { 0 }, stops { 0 };
        BusyThread page ([&] (int round) {
            auto& tab = host.tab();
            const int measures = tab.getNumMeasures();
            if (measures > 0)
                tab.jumpToBeat (round % measures, 0, -1);
            KVCtrlMsg click;
            click.type = KVCtrlMsg::TabJump;
            click.ext.measureIndex = (round * 7) % juce::jmax (1, measures);
            click.ext.beatIndex = 0;
            processor.getPluginController().postCtrlMsg (click);
            processor.setParameterFromGUI (412, (float) (round % 3), nullptr);
            if (round % 16 == 15)
                processor.getParameterList().loadTab (host.songs[(size_t) (round / 16) % host.songs.size()]);
        });

        const int blocksPerRun = (int) (0.1 * rate / frames);
        bool wasOn = true;
        host.sleeps = {};
        host.play ((int) (1.5 * rate / frames), [&] (int i) {
            stepTransport (host, i, blocksPerRun);
            const bool on = host.tab().isOn();
            (on && ! wasOn ? starts : stops) += on != wasOn ? 1 : 0;
            wasOn = on;
        });
        page.stop();

        EXPECT_GT (page.rounds, 16) << "the page loaded songs meanwhile";
        EXPECT_GT (starts.load(), 2) << "the tab started with the host's transport";
        EXPECT_GT (stops.load(), 2) << "and stopped with it";
        if (AudioThreadSleeps::countsTheProductsSleeps)
        {
            EXPECT_EQ (host.sleeps.sleptBlocks, 0) << host.sleeps.describe();
        }
    }
}

TEST (TabPageLoads, AJumpFromThePageAndATrackChosenLandOnThePositionPlayed)
{
    for (int frames : { 64, 256 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (frames) + " frames");
        TabPlayingAlong host (frames);
        ASSERT_TRUE (host.loaded);
        auto& processor = *host.fixture.processor;
        ASSERT_TRUE (processor.getParameterList().loadTab (host.songs[1]));
        host.play ((int) (0.3 * rate / frames), [] (int) {});
        auto& tab = host.tab();
        ASSERT_TRUE (tab.isOn());
        const int measures = tab.getNumMeasures();
        ASSERT_GT (measures, 6);

        // A jump made on the page's thread (the cursor put back after a
        // reload) while the tab plays: the beat played next is that one.
        const int target = measures - 3;
        std::thread pageThread ([&] { tab.jumpToBeat (target, 0, -1); });
        pageThread.join();
        host.play (2, [] (int) {});
        EXPECT_TRUE (tab.isOn());
        EXPECT_EQ (tab.lastMeasure, target) << "the jump landed and that beat played";
        EXPECT_EQ (tab.lastBeatIndex, 0);

        // A track chosen from the page: it plays from where the tab stands.
        const int track = playableTrackAfter (tab, tab.currentTrackIndex);
        ASSERT_GE (track, 0);
        const int playedMeasure = tab.lastMeasure;
        processor.setParameterFromGUI (412, (float) track, nullptr);
        host.play ((int) (0.05 * rate / frames), [] (int) {});
        EXPECT_EQ (tab.currentTrackIndex, track);
        EXPECT_EQ ((int) processor.getParameterList().getParameter (412), track);
        EXPECT_TRUE (tab.isOn()) << "the new track plays on";
        EXPECT_GE (tab.lastMeasure, playedMeasure) << "from the measure that played, not from the start";
    }
}

// The riff page and the strum page change the riff player's and the pattern
// sequencer's grid and tempo on the message thread while the host plays:
// the audio thread never waits for them, and each change plays from the
// next block on the host's grid.

#include "control/LocalCtrlModule.h"
#include "presets/KVRiffFile.h"
#include "shared/KVSharedTables.h"
#include "support/AudioThreadSleeps.h"
#include "support/PageActions.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace pageclocks
{
constexpr double hostRate = 44100.0;
constexpr double framesPerQuarter = 22050.0;   // 120 bpm
constexpr int idPatternIndex = 406, idSeqPlay = 408, idRiffPlay = 409;

/** A processor playing along a host at 120 bpm, with a riff and a pattern
    that play a note on every step of their grid. */
struct PlayingHost
{
    explicit PlayingHost (int blockFrames) : block (blockFrames), buffer (2, blockFrames)
    {
        pageactions::loadEveryStep (list_());

        fixture.prepare (hostRate, block);
        head.info.setIsPlaying (true);
        head.info.setBpm (120.0);
        head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        fixture.processor->setPlayHead (&head);
        runBlock();
    }

    ~PlayingHost() { fixture.processor->setPlayHead (nullptr); }

    KNGParameterList& list_() { return fixture.processor->getParameterList(); }
    KVRiffer& riffer() { return fixture.processor->getCtrlModule().getRiffer(); }
    KVSequencer& sequencer() { return fixture.processor->getCtrlModule().getSequencer(); }

    /** Starts the riff or the pattern, as the play buttons do on the audio thread. */
    void startRiff() { fixture.processor->setParameterFromAudio (idRiffPlay, 1.0f); }
    void startPattern()
    {
        fixture.processor->setParameterFromAudio (idPatternIndex, 0.0f);
        fixture.processor->setParameterFromAudio (idSeqPlay, 1.0f);
    }

    /** One block at the host's position; the block's buffer is reused (no allocation). */
    void runBlock()
    {
        head.info.setPpqPosition ((double) frame / framesPerQuarter);
        buffer.clear();
        midi.clear();
        {
            const juce::ScopedLock callback (fixture.processor->getCallbackLock());
            fixture.processor->processBlock (buffer, midi);
        }
        frame += block;
    }

    ProcessorFixture fixture;
    FakePlayHead head;
    int block;
    int64_t frame = 0;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

/** What a page does with one of its controls; `i` counts the calls. */
using PageAction = std::function<void (PlayingHost&, int i)>;

void riffPageAction (PlayingHost& host, int i)
{
    pageactions::riffPage (*host.fixture.processor, i);
}

void strumPageAction (PlayingHost& host, int i)
{
    pageactions::strumPage (*host.fixture.processor, i);
}
} // namespace pageclocks

// Blocks paced as a sound card asks for them while another thread does, as
// fast as it can, what a page does: not one block sleeps.
TEST (PageClockChanges, APageEditingAPlayingClockNeverMakesABlockSleep)
{
    using namespace pageclocks;
    struct Case
    {
        const char* page;
        bool riff;
        PageAction action;
    };
    const Case cases[] { { "riff page", true, riffPageAction }, { "strum page", false, strumPageAction } };
    for (const auto& c : cases)
        for (int block : { 64, 256 })
        {
            SCOPED_TRACE (std::string (c.page) + " at " + std::to_string (block) + " frames");
            PlayingHost host (block);
            if (c.riff)
                host.startRiff();
            else
                host.startPattern();
            for (int i = 0; i < 50; ++i)
                host.runBlock();
            ASSERT_TRUE (c.riff ? host.riffer().isOn() : host.sequencer().isOn());

            std::atomic<bool> pageRuns { true };
            std::atomic<int> actions { 0 };
            std::thread page ([&] {
                for (int i = 0; pageRuns.load(); ++i)
                {
                    c.action (host, i);
                    actions = i + 1;
                }
            });

            AudioThreadSleeps sleeps;
            const auto period = std::chrono::duration<double> (block / hostRate);
            auto next = std::chrono::steady_clock::now();
            const int blocks = (int) (1.5 * hostRate / block);
            for (int b = 0; b < blocks; ++b)
            {
                sleeps.measure ([&] { host.runBlock(); });
                next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
                std::this_thread::sleep_until (next);
            }
            pageRuns = false;
            page.join();

            EXPECT_GT (actions.load(), 100) << "the page kept changing the clock";
            EXPECT_TRUE (c.riff ? host.riffer().isOn() : host.sequencer().isOn()) << "it played throughout";
            if (AudioThreadSleeps::countsTheProductsSleeps)
            {
                EXPECT_EQ (sleeps.sleptBlocks, 0) << sleeps.describe() << " (" << actions.load() << " page actions)";
            }
        }
}

// A page's change, made on its own thread while the host plays, is heard from
// the next block on: the new grid's steps fall on the host's grid from its
// quarter 0, the same frames for any block size.
TEST (PageClockChanges, APagesChangePlaysOnTheHostsGridFromTheNextBlock)
{
    using namespace pageclocks;
    struct Case
    {
        const char* change;
        bool riff;
        std::function<void (PlayingHost&)> action;
        double interval;   // the steps after the change, in quarters
    };
    const Case cases[] {
        { "riff page: time signature 4/4 to 3/4 triplets", true,
          [] (PlayingHost& h) { h.riffer().setTimeSignature (5); }, 1.0 / 6.0 },
        { "riff page: tempo slider to 60 bpm, unsynced", true,
          [] (PlayingHost& h) {
              h.riffer().editedRiff->tempo = 60;
              h.riffer().applySyncToggle (false, 120.0);
          },
          0.5 },
        { "strum page: a pattern saved at 1/8 and 60 bpm", false,
          [] (PlayingHost& h) {
              auto& s = h.sequencer();
              s.pattern->quantize = 3;
              s.pattern->bpm = 60;
              s.configure (s.pattern->timeSignature, s.pattern->quantize);
              s.setStepAndRewind (s.stepFor (false, 0, 120.0));
          },
          1.0 },
    };
    constexpr int64_t changeFrame = 223232;   // quarter 10.12; a block start at every size below
    for (const auto& c : cases)
    {
        std::vector<std::vector<int64_t>> hitsBySize;
        for (int block : { 64, 256, 1024 })
        {
            SCOPED_TRACE (std::string (c.change) + " at " + std::to_string (block) + " frames");
            PlayingHost host (block);
            auto& recorder = host.fixture.record();
            if (c.riff)
                host.startRiff();
            else
                host.startPattern();

            std::vector<int64_t> hits;   // the frames of the notes played after the change
            auto collect = [&] (size_t from, size_t fromMidi, int64_t blockStart) {
                for (size_t k = from; c.riff && k < recorder.ctrlTypes.size(); ++k)
                    if (recorder.ctrlTypes[k] == (int) KVCtrlMsg::NoteOn)
                        hits.push_back (blockStart + recorder.ctrlFrames[k]);
                for (size_t k = fromMidi; ! c.riff && k < recorder.midiCalls.size(); ++k)
                    if (recorder.midiCalls[k].event.status == 0x90)
                        hits.push_back (blockStart + recorder.midiCalls[k].blockFrame);
            };
            while (host.frame < changeFrame)
                host.runBlock();
            ASSERT_EQ (host.frame, changeFrame);
            ASSERT_FALSE (recorder.ctrlTypes.empty() && recorder.midiCalls.empty()) << "it plays before the change";

            std::thread page ([&] { c.action (host); });
            page.join();
            while (host.frame < changeFrame + (int64_t) (4.0 * framesPerQuarter))
            {
                const auto from = recorder.ctrlTypes.size(), fromMidi = recorder.midiCalls.size();
                const auto start = host.frame;
                host.runBlock();
                collect (from, fromMidi, start);
            }

            const double intervalFrames = c.interval * framesPerQuarter;
            ASSERT_GE (hits.size(), (size_t) 3);
            EXPECT_LE (hits.size(), (size_t) (4.0 / c.interval) + 1) << "a burst replays the past";
            EXPECT_LT ((double) (hits.front() - changeFrame), intervalFrames + 1.0) << "the first step after the change";
            for (size_t i = 0; i < hits.size(); ++i)
            {
                const double steps = (double) hits[i] / intervalFrames;
                EXPECT_NEAR (steps, std::round (steps), 1.0 / intervalFrames) << "hit " << i << " at frame " << hits[i];
            }
            hitsBySize.push_back (hits);
        }
        for (size_t s = 1; s < hitsBySize.size(); ++s)
            EXPECT_EQ (hitsBySize[s], hitsBySize[0]) << c.change << ": the same frames at every block size";
    }
}

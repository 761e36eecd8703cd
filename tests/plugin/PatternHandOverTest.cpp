// A strum pattern chosen while playing (from the editor or a learned
// controller, applied on the audio thread at the block) plays
// the slot's latest published copy without waiting for the threads that
// publish them (the strum page saving a pattern, a session's restore): the
// standard atomic shared-pointer functions lock a mutex of a process-wide
// pool, which those threads hold while they swap. A copy the page made of
// the pattern chosen before is never played with the pattern chosen since.

#include "support/AudioThreadSleeps.h"
#include "support/ListeningRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr int idPatternIndex = 406;
constexpr int numSlots = 8;

/** An instance prepared to play live (not a bounce) in 64-frame blocks. */
struct LiveRig
{
    LiveRig()
    {
        rig.processor().setNonRealtime (false);
        rig.prepare();
    }
    KNGParameterList& list() { return rig.processor().getParameterList(); }
    KVSequencer& sequencer() { return rig.processor().getCtrlModule().getSequencer(); }

    ListeningRig rig { 44100.0, false, 64, false };
};
} // namespace

TEST (PatternHandOver, ChoosingPatternsWhilePlayingNeverWaitsForThePagePublishingThem)
{
    LiveRig live;
    auto& rig = live.rig;
    auto& list = live.list();
    auto& sequencer = live.sequencer();

    // Each slot's pattern holds as many notes as its number, plus one.
    for (int slot = 0; slot < numSlots; ++slot)
    {
        list.strumPatterns[(size_t) slot].notes.clear();
        for (int n = 0; n <= slot; ++n)
            list.strumPatterns[(size_t) slot].notes.push_back ({ 60 + n, 100, n, n + 1 });
        list.publishPattern (slot);
    }

    // The page publishes the slots again and again, as fast as it can.
    std::atomic<bool> pageRuns { true };
    std::atomic<int> published { 0 };
    std::thread page ([&] {
        for (int i = 0; pageRuns.load(); ++i)
        {
            list.publishPattern (i % numSlots);
            ++published;
        }
    });

    AudioThreadSleeps sleeps;
    juce::AudioBuffer<float> buffer (2, rig.block);
    for (int i = 0; i < 3000; ++i)
    {
        buffer.clear();
        sleeps.measure ([&] {
            rig.fromEditor (idPatternIndex, (float) (i % numSlots));
            rig.processBlockInto (buffer);
        });
    }
    pageRuns = false;
    page.join();

    EXPECT_GT (published.load(), 100) << "the page published while the blocks ran";
    if (AudioThreadSleeps::countsTheProductsSleeps)
        EXPECT_EQ (sleeps.sleptBlocks, 0) << sleeps.describe();

    // Once the page is done, each choice plays its slot's copy.
    for (int slot = 0; slot < numSlots; ++slot)
    {
        rig.fromEditor (idPatternIndex, (float) slot);
        rig.processBlockInto (buffer);
        ASSERT_NE (sequencer.playing, nullptr);
        EXPECT_EQ ((int) sequencer.playing->notes.size(), slot + 1) << "slot " << slot;
    }
}

TEST (PatternHandOver, AChosenPatternPlaysItsLatestCopyAndOldCopiesAreReleased)
{
    LiveRig live;
    auto& rig = live.rig;
    auto& list = live.list();
    auto& sequencer = live.sequencer();
    juce::AudioBuffer<float> buffer (2, rig.block);

    // Published three times while chosen: the last copy plays. The first
    // two are released by later publishes once the audio thread let go.
    std::weak_ptr<KVSEQPattern> first;
    for (int version = 1; version <= 3; ++version)
    {
        list.strumPatterns[3].notes.assign ((size_t) version, { 64, 100, 0, 1 });
        list.publishPattern (3);
        rig.fromEditor (idPatternIndex, 1.0f);
        rig.processBlockInto (buffer);
        rig.fromEditor (idPatternIndex, 3.0f);
        rig.processBlockInto (buffer);
        ASSERT_NE (sequencer.playing, nullptr);
        EXPECT_EQ (sequencer.playing->notes.size(), (size_t) version);
        if (version == 1)
            first = sequencer.playing;
    }
    list.publishPattern (5);
    EXPECT_TRUE (first.expired()) << "a replaced copy nobody plays is freed by the publishing thread";
}

// The processor playing along with a host: a change of the tab player's tempo
// sync while the host plays.

#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST (ProcessorHostTiming, TabSyncChangeWhileTheHostPlaysResumesWithoutReplaying)
{
    ProcessorFixture fixture;
    fixture.prepare (48000);
    auto& recorder = fixture.record();
    auto& list = fixture.processor->getParameterList();
    ASSERT_TRUE (fixture.processor->getCtrlModule().getTabPlayer().load (list.defaultTabPath));

    // 120 bpm at 48 kHz: a quarter note is 24000 frames, blocks of 512.
    FakePlayHead head;
    head.info.setIsPlaying (true);
    head.info.setBpm (120.0);
    head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    fixture.processor->setPlayHead (&head);
    int64_t frame = 0;
    auto notesPlayed = [&] { return std::count (recorder.ctrlTypes.begin(), recorder.ctrlTypes.end(), (int) KVCtrlMsg::NoteOn); };
    long mostInABlock = 0;
    auto playUntil = [&] (double quarter) {
        mostInABlock = 0;
        while ((double) frame / 24000.0 < quarter)
        {
            const auto played = notesPlayed();
            head.info.setPpqPosition ((double) frame / 24000.0);
            fixture.process (512);
            frame += 512;
            mostInABlock = std::max (mostInABlock, (long) (notesPlayed() - played));
        }
    };

    playUntil (0.1);
    fixture.processor->setParameterFromAudio (410, 1.0f);   // the tab plays
    playUntil (10.0);
    const auto before = notesPlayed();
    ASSERT_GT (before, 10) << "the tab plays along";

    // "T-Sync" switched while the host plays: the tab goes on from the host's
    // position at its new tempo; it does not replay the ten quarter notes behind it.
    fixture.processor->setParameterFromAudio (53, list.getParameter (53) > 0.5f ? 0.0f : 1.0f);
    playUntil (11.0);
    const auto after = notesPlayed() - before;
    EXPECT_LE (after, before / 10 * 3 + 6) << "notes in the quarter note after the change";
    EXPECT_LE (mostInABlock, 6) << "at most one six-string strum in a block of 512 frames";
    fixture.processor->setPlayHead (nullptr);
}

TEST (ProcessorHostTiming, AHostFollowingTabStartsInTheHostsFirstBlock)
{
    // The host plays from its very first block: the tab's opening strum lies
    // at frame 0 of that block, at any block size.
    for (int block : { 512, 4096 })
    {
        ProcessorFixture fixture;
        auto& list = fixture.processor->getParameterList();
        ASSERT_TRUE (fixture.processor->getCtrlModule().getTabPlayer().load (list.defaultTabPath));
        list.setParameter (411, 1.0f);   // "T-Playback Toggle": the tab follows the host
        fixture.prepare (48000, block);
        auto& recorder = fixture.record();

        FakePlayHead head;
        head.info.setIsPlaying (true);
        head.info.setBpm (120.0);
        head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        head.info.setPpqPosition (0.0);
        fixture.processor->setPlayHead (&head);
        fixture.process (block);
        fixture.processor->setPlayHead (nullptr);

        const auto first = std::find (recorder.ctrlTypes.begin(), recorder.ctrlTypes.end(), (int) KVCtrlMsg::NoteOn);
        ASSERT_NE (first, recorder.ctrlTypes.end()) << "nothing played in the first block of " << block;
        EXPECT_EQ (recorder.ctrlFrames[(size_t) (first - recorder.ctrlTypes.begin())], 0) << block;
    }
}

// Played notes leave the bundle as MIDI when "midiOut" is on, at the note and
// time they were played; with the setting off nothing leaves.

#include "HostRunner.h"
#include "presets/KVFirstStart.h"
#include "presets/KVProperty.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

namespace
{
// Each pair becomes a note-on and note-off on channel 1, with starts scaled to 960 ticks per
// quarter, so quarter 1.0 lands on tick 960.
juce::File writeMidi (const std::vector<std::pair<int, double>>& notes)   // (note, start in quarters) at 120 bpm
{
    juce::MidiMessageSequence track;
    for (const auto& [note, quarter] : notes)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), quarter * 960.0);
        // A note lasts half a quarter, 0.25 s at 120 bpm, so it ends before the next one starts a
        // quarter later.
        track.addEvent (juce::MidiMessage::noteOff (1, note), (quarter + 0.5) * 960.0);
    }
    return HostRunner::writeMidiFile (track, TestFolders::getRoot().getChildFile ("played.mid"));
}

} // namespace

TEST (MidiOut, PlayedNotesLeaveAtTheirNoteAndTimeOnlyWhenSwitchedOn)
{
    KVFirstStart::install();
    const auto played = writeMidi ({ { 52, 0.0 }, { 57, 1.0 }, { 64, 2.0 } });
    const auto out = TestFolders::getRoot().getChildFile ("out.mid");

    for (const char* setting : { "true", "false" })
    {
        KVProperty::setKey ("info", "KGRT", "midiOut", setting);
        // The "true" pass runs first and leaves three notes in this file; without the delete, the
        // "false" pass could read them back as its own.
        out.deleteFile();
        // The last note ends at quarter 2.5, which is 1.25 s, well inside the 2.0 s rendered.
        const auto result = HostRunner::run ({ "render", HostRunner::bundle(), "--out",
                                               TestFolders::getRoot().getChildFile ("out.wav").getFullPathName(),
                                               "--midi", played.getFullPathName(), "--midi-out", out.getFullPathName(),
                                               "--seconds", "2.0", "--rate", "96000" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        const auto notes = HostRunner::noteOnsIn (out);

        if (juce::String (setting) == "false")
        {
            EXPECT_TRUE (notes.empty());
            continue;
        }
        // A wrong count must stop the test here, because the loop below indexes three entries.
        ASSERT_EQ (notes.size(), 3u);
        // Times are now in seconds: at 120 bpm a quarter takes 0.5 s, so quarter 2.0 becomes 1.0.
        const std::pair<int, double> expected[] = { { 52, 0.0 }, { 57, 0.5 }, { 64, 1.0 } };
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (notes[i].first, expected[i].first);
            // 2 ms is 192 frames at 96000 Hz.
            EXPECT_NEAR (notes[i].second, expected[i].second, 0.002) << "note " << i;
        }
    }
}

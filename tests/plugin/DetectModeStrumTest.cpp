// The strum keys in detect mode, played into the processor as a host sends
// them: the chord held in the lower octaves is the chord the strum sounds.

#include "support/ListeningRig.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
/** The notes of the string voices that sound, each note once. */
std::set<int> soundingStringNotes (Kgrt3AudioProcessor& processor)
{
    std::set<int> notes;
    for (auto* voice : processor.getInstrument().audioModule.getActiveVoices())
        if (voice->sample != nullptr)
        {
            const int group = voice->sample->info.groupId;
            if ((group >= 79 && group <= 84) || (group >= 62 && group <= 67))
                notes.insert (voice->sample->info.rootNote);
        }
    return notes;
}
} // namespace

TEST (DetectModeStrum, TheStrumSoundsTheChordTheHeldKeysName)
{
    const struct { const char* name; std::vector<int> keys; std::set<int> pitchClasses; int root, position; } chords[] = {
        { "E major from its root", { 40, 44, 47 }, { 4, 8, 11 }, 4, 0 },
        { "A minor from its root", { 45, 48, 52 }, { 9, 0, 4 }, 9, 0 },
        { "A major over its third", { 37, 40, 45 }, { 9, 1, 4 }, 9, 1 },
    };
    for (const auto& c : chords)
    {
        SCOPED_TRACE (c.name);
        ListeningRig rig (48000.0, false, 256);
        ASSERT_TRUE (rig.installed);
        rig.fromEditor (18, 1.0f);   // the keys play chords
        rig.fromEditor (28, 1.0f);   // detect the chord from the held keys
        rig.render (0.1);

        for (int key : c.keys)
            rig.pending.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 90), 0);
        rig.render (0.05);
        const auto& list = rig.processor().getParameterList();
        EXPECT_EQ ((int) list.getParameter (351), c.root) << "detected root";
        EXPECT_EQ ((int) list.getParameter (401), c.position) << "detected position";

        // A down strum on key 72 while the chord keys stay held.
        rig.pending.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 0);
        std::set<int> played;
        for (int b = 0; b < 80; ++b)
        {
            rig.render (0.001);
            const auto now = soundingStringNotes (rig.processor());
            played.insert (now.begin(), now.end());
        }
        std::set<int> classes;
        for (int n : played)
            classes.insert (n % 12);
        EXPECT_EQ (classes, c.pitchClasses);
        EXPECT_GE (played.size(), 4u) << "a full strum";
    }
}

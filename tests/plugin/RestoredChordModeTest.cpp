// Chord-detect mode chosen before the engine runs, as a host restores a
// project (the state first, then prepareToPlay, then notes) or sets the
// strum and detect switches before it plays: the strum sounds the detected
// chord, and the pattern the strum page exports starts on its keys.

#include "generators/KVSequencer.h"
#include "support/ListeningRig.h"

#include <gtest/gtest.h>

#include <set>

namespace restoredchord
{
constexpr int strumKey = 72;
const std::initializer_list<int> aMinorKeys { 45, 48, 52 };
const std::set<int> aMinorClasses { 9, 0, 4 };

/** The pitch classes of the string voices a down strum on the strum key sounds. */
std::set<int> strummedPitchClasses (ListeningRig& rig)
{
    rig.noteOn ({ strumKey }, 100);
    std::set<int> classes;
    for (int b = 0; b < 80; ++b)
    {
        rig.render (0.001);
        for (auto* voice : rig.processor().getInstrument().audioModule.getActiveVoices())
            if (voice->sample != nullptr)
            {
                const int group = voice->sample->info.groupId;
                if ((group >= 79 && group <= 84) || (group >= 62 && group <= 67))
                    classes.insert (voice->sample->info.rootNote % 12);
            }
    }
    return classes;
}

/** The chord keys at the start of the pattern the strum page exports. */
std::set<int> exportedChordKeys (ListeningRig& rig)
{
    std::set<int> keys;
    const juce::File file (rig.processor().getCtrlModule().getSequencer().generateFile());
    juce::FileInputStream in (file);
    juce::MidiFile midi;
    if (! in.openedOk() || ! midi.readFrom (in) || midi.getNumTracks() == 0)
        return keys;
    for (const auto* event : *midi.getTrack (midi.getNumTracks() - 1))
        if (event->message.isNoteOn() && event->message.getTimeStamp() == 0.0)
            keys.insert (event->message.getNoteNumber());
    return keys;
}

/** A session in detect mode whose held keys named A minor, saved as a host saves it. */
juce::MemoryBlock aMinorSession()
{
    ListeningRig source (48000.0, false, 256);
    source.fromEditor (18, 1.0f);   // the keys play chords
    source.fromEditor (28, 1.0f);   // from the chord the held keys name
    source.render (0.1);
    source.noteOn (aMinorKeys, 90);
    source.render (0.05);
    source.noteOff (aMinorKeys);
    source.render (0.05);
    EXPECT_EQ ((int) source.processor().getParameterList().getParameter (351), 9) << "A detected";

    juce::MemoryBlock state;
    source.processor().getStateInformation (state);
    return state;
}

TEST (RestoredChordMode, AProjectSavedInDetectModeStrumsItsDetectedChordWhenReopened)
{
    const auto state = aMinorSession();

    ListeningRig rig (48000.0, false, 256, false);
    ASSERT_TRUE (rig.installed);
    rig.processor().setStateInformation (state.getData(), (int) state.getSize());
    rig.prepare();
    rig.processor().waitForLoadingThread();
    rig.render (0.1);

    EXPECT_EQ (strummedPitchClasses (rig), aMinorClasses) << "the strum sounds the saved chord, not chord slot 1";
    EXPECT_EQ (exportedChordKeys (rig), std::set<int> (aMinorKeys)) << "the exported pattern starts on the chord's keys";
}

TEST (RestoredChordMode, DetectModeSetByTheHostBeforePlayingStrumsTheChordTheKeysName)
{
    ListeningRig rig (48000.0, false, 256, false);
    ASSERT_TRUE (rig.installed);
    rig.fromHost (18, 1.0f);
    rig.fromHost (28, 1.0f);
    rig.prepare();
    rig.render (0.1);

    rig.noteOn (aMinorKeys, 90);
    rig.render (0.05);
    EXPECT_EQ (strummedPitchClasses (rig), aMinorClasses) << "the held keys' chord, not chord slot 1";
    EXPECT_EQ (exportedChordKeys (rig), std::set<int> (aMinorKeys));
}
} // namespace restoredchord

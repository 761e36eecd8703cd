/*
 * Plays keys and editor messages into the control module through CtrlRig and checks what comes
 * out: messages to the engine, entries on the clock list, MIDI output and reports to the editor.
 * The tests follow a note from its start, with legato, delay and stroke noise, to its release with
 * the noises that come after it. Time passes only through rig.run(), so notes played without it
 * fall on the same moment. Many tests clear the recorded output after their setup, so that the
 * counts cover the last action alone.
 */
#include "CtrlRig.h"
#include "control/KNGClockKit.h"
#include "plugin/LocalPluginController.h"

#include <gtest/gtest.h>

namespace
{
    // Returns copies in their original order, so a result stays valid after the recorded messages
    // are cleared.
    std::vector<KVCtrlMsg> ofType (const std::vector<KVCtrlMsg>& msgs, int type)
    {
        std::vector<KVCtrlMsg> out;
        for (const auto& m : msgs)
            if (m.type == type)
                out.push_back (m);
        return out;
    }

    constexpr int framesPerMs = 44;   // at 44100 Hz, rounded down
}

TEST (AutoLegato, OverlappingKeysOnAStringGiveHammerOnAndPullOff)
{
    CtrlRig rig;
    rig.set (pidAutoLegato, 1.0f);

    rig.play (45);                        // string 1 open
    auto up = rig.noteOn (47);            // string 1 fret 2
    EXPECT_EQ (up.ext.playedString, 1);
    EXPECT_EQ (up.ext.groupId, 5) << "hammer-on";
    EXPECT_EQ (up.ext.fret, 2);
    EXPECT_EQ (up.ext.pitchShift, 0);

    // Key 46 is fret 1, below the sounding fret 2, which turns the legato downwards.
    auto down = rig.noteOn (46);
    EXPECT_EQ (down.ext.groupId, 11) << "pull-off";
    EXPECT_EQ (rig.state().heldNotes.size(), 1u) << "one note per string";
    // Two legatos were played, up and then down, and each one releases the string once.
    const auto releases = ofType (rig.env->engine, KVCtrlMsg::ReleaseString);
    EXPECT_EQ (releases.size(), 2u) << "a legato releases the string";
}

TEST (AutoLegato, LegatoSlideModeTakesThePreviousVelocity)
{
    CtrlRig rig;
    rig.set (pidAutoLegato, 2.0f);
    rig.play (46, 90);                    // string 1 fret 1
    // The second key is struck at 30 but must sound at the first key's 90. The upward step also
    // picks group 46 where mode 1 picks 5.
    const auto up = rig.noteOn (48, 30);
    EXPECT_EQ (up.ext.groupId, 46);
    EXPECT_EQ (up.ext.velocity, 90);
}

TEST (AutoLegato, KeyboardModeKeepsBothNotes)
{
    CtrlRig rig;
    rig.set (pidAutoLegato, 1.0f);
    // Keyboard mode wins over the legato setting: the second note on the same string neither
    // replaces nor releases the first.
    rig.set (pidPlayMode, (float) playModeKeyboard);
    rig.play (45);
    const auto second = rig.noteOn (47);
    EXPECT_EQ (second.ext.groupId, 83);
    EXPECT_EQ (rig.state().heldNotes.size(), 2u);
    EXPECT_TRUE (ofType (rig.env->engine, KVCtrlMsg::NoteOff).empty());
    EXPECT_TRUE (ofType (rig.env->engine, KVCtrlMsg::ReleaseString).empty());
}

TEST (AutoLegato, SoloModeReleasesTheNoteOnAnotherString)
{
    CtrlRig rig;
    // Solo mode allows one held note over all strings, where the legato tests above allow one per
    // string.
    rig.set (pidPlayMode, (float) playModeSolo);
    rig.play (45);
    rig.play (60);
    EXPECT_EQ (rig.state().heldNotes.size(), 1u);
}

TEST (DelayedStart, HammerOnAndItsPreviousReleaseReachTheEngineTogether)
{
    CtrlRig rig;
    rig.set (pidAutoLegato, 1.0f);
    rig.set (pidSampleStartTime, 35.0f);

    rig.play (45);
    // Drops the first note from the MIDI output so that the counts below start with the hammer-on.
    rig.instrument.midiOut.clear();
    const auto hammer = rig.play (47);
    EXPECT_EQ (hammer.type, KVCtrlMsg::Nothing) << "the start is delayed";

    const auto delays = rig.delaysOnClockList();
    ASSERT_EQ (delays.size(), 2u);
    // The wait is what is missing from a full start time of 50 ms: 50 - 35 = 15. Release and
    // hammer-on share it, with the release first on the list.
    for (auto* delay : delays)
        EXPECT_DOUBLE_EQ (delay->step, 15.0);
    EXPECT_EQ (KNGClockKit::getMessage (*delays[0]).type, KVCtrlMsg::ReleaseString);
    EXPECT_EQ (KNGClockKit::getMessage (*delays[1]).type, KVCtrlMsg::NoteOn);
    EXPECT_EQ (KNGClockKit::getMessage (*delays[1]).ext.groupId, 5);

    // 14 * 44 = 616 frames are just under 14 ms, short of the 15 ms wait (about 662 frames). The
    // next 88 frames bring the total to 704, just past it.
    rig.run (14 * framesPerMs);
    EXPECT_EQ (rig.midiOutCount(), 0);
    rig.run (2 * framesPerMs);
    EXPECT_EQ (rig.midiOutCount(), 2) << "the release and the hammer-on, 15 ms after the key";
    EXPECT_TRUE (rig.delaysOnClockList().empty());
}

TEST (DelayedStart, FullStartTimeSendsAtOnce)
{
    CtrlRig rig;
    rig.set (pidAutoLegato, 1.0f);
    // At 50 ms nothing is left to wait for, so the note-on comes back directly and no delay clock
    // is used.
    rig.set (pidSampleStartTime, 50.0f);
    rig.play (45);
    EXPECT_EQ (rig.noteOn (47).type, KVCtrlMsg::NoteOn);
    EXPECT_TRUE (rig.delaysOnClockList().empty());
}

TEST (StrokeNoise, QuickDoubleNoteAddsAStrokeNoise)
{
    CtrlRig rig;
    rig.set (pidStrokeNoise, 1.0f);
    // The noise depends on the database name; the next test changes only this and gets none.
    rig.instrument.dbName = "KGRTPk";
    rig.play (45);
    rig.env->clear();
    rig.play (52);
    // Two note-ons for one key: the noise goes out first, then the note.
    const auto noises = ofType (rig.env->engine, KVCtrlMsg::NoteOn);
    ASSERT_EQ (noises.size(), 2u);
    EXPECT_EQ (noises[0].ext.groupId, 74) << "key 93, the first stroke noise";
    EXPECT_EQ (rig.state().noiseCounter, 1);
}

// Two blocks with a rig each, so that every block differs from the test above in one thing only:
// the database name, or a pause of 10 ms between the notes.
TEST (StrokeNoise, NotOnTheFingerDatabaseNorAfterAPause)
{
    {
        CtrlRig rig;
        rig.set (pidStrokeNoise, 1.0f);
        rig.instrument.dbName = "KGRTFg";
        rig.play (45);
        rig.env->clear();
        rig.play (52);
        EXPECT_EQ (ofType (rig.env->engine, KVCtrlMsg::NoteOn).size(), 1u);
    }
    {
        CtrlRig rig;
        rig.set (pidStrokeNoise, 1.0f);
        rig.instrument.dbName = "KGRTPk";
        rig.play (45);
        rig.run (10 * framesPerMs);
        rig.env->clear();
        rig.play (52);
        EXPECT_EQ (ofType (rig.env->engine, KVCtrlMsg::NoteOn).size(), 1u);
    }
}

TEST (Releases, EditorNoteOffWithoutANoteChangesNothing)
{
    CtrlRig rig;
    rig.ctrl (KVCtrlMsg::NoteOn, 2, 5);
    rig.env->clear();
    // Same fret but another string than the held note, so there is no match and the held note
    // stays.
    const auto off = rig.ctrl (KVCtrlMsg::NoteOff, 3, 5);
    EXPECT_EQ (off.type, KVCtrlMsg::Nothing);
    EXPECT_TRUE (rig.env->engine.empty());
    EXPECT_EQ (rig.state().heldNotes.size(), 1u);
}

TEST (Releases, EditorNoteOffReleasesTheHeldNoteWithTheLowerVelocity)
{
    CtrlRig rig;
    rig.ctrl (KVCtrlMsg::NoteOn, 2, 5, 90);
    const auto off = rig.ctrl (KVCtrlMsg::NoteOff, 2, 5, 40);
    // The editor's message is swallowed, and the module sends the engine a resolved note-off of
    // its own.
    EXPECT_EQ (off.type, KVCtrlMsg::Nothing);
    const auto releases = ofType (rig.env->engine, KVCtrlMsg::NoteOff);
    ASSERT_EQ (releases.size(), 1u);
    EXPECT_EQ (releases[0].ext.velocity, 40);
    EXPECT_TRUE (releases[0].resolved);
    EXPECT_TRUE (rig.state().heldNotes.empty());

    // With this setting the note-off takes the note-on's velocity of 90 and ignores the 40 of the
    // release.
    rig.set (pidAutoOffVelocity, 1.0f);
    rig.ctrl (KVCtrlMsg::NoteOn, 2, 5, 90);
    rig.env->clear();
    rig.ctrl (KVCtrlMsg::NoteOff, 2, 5, 40);
    EXPECT_EQ (ofType (rig.env->engine, KVCtrlMsg::NoteOff)[0].ext.velocity, 90);
}

TEST (Releases, ReleaseSoundForFrettedNotesOnly)
{
    struct Case { const char* name; int key; int switchKey; bool hold; bool sounds; };
    const Case cases[] = {
        { "fretted sustain", 47, 24, false, true },
        { "open string", 45, 24, false, false },
        { "fretted palm mute", 47, 26, false, false },
        { "hold pedal", 47, 24, true, false },
    };
    for (const auto& c : cases)
    {
        CtrlRig rig;
        // The switch key comes before the note because the note takes the articulation in force
        // when it is played.
        rig.noteOn (c.switchKey);
        rig.set (pidHoldPedal, c.hold ? 1.0f : 0.0f);
        rig.play (c.key);
        rig.noteOff (c.key, 50);
        // There is one release clock per string; 45 and 47 both lie on string 1.
        auto& clock = rig.module->releaser().getReleaseSoundClock (1);
        EXPECT_EQ (rig.isOnClockList (clock), c.sounds) << c.name;
        if (c.sounds)
        {
            // The noise takes its velocity from the key release and starts 10 ms later. It is
            // marked as resolved and kept out of the editor's reports.
            const auto& msg = KNGClockKit::getMessage (clock);
            EXPECT_EQ (msg.ext.groupId, 24) << c.name;
            EXPECT_EQ (msg.ext.velocity, 50);
            EXPECT_FALSE (msg.ext.reportToUi);
            EXPECT_TRUE (msg.resolved);
            EXPECT_DOUBLE_EQ (clock.step, 10.0);
        }
    }
}

TEST (Releases, FretSoundAfterTheLastNote)
{
    CtrlRig rig;
    rig.set (pidFretSoundToggle, 1.0f);
    rig.play (47);
    rig.play (57);
    rig.noteOff (47);
    auto& fretClock = rig.module->releaser().getFretSoundClock();
    EXPECT_FALSE (rig.isOnClockList (fretClock)) << "a note still sounds";
    rig.noteOff (57);
    ASSERT_TRUE (rig.isOnClockList (fretClock));
    EXPECT_EQ (KNGClockKit::getMessage (fretClock).ext.groupId, 0);
    EXPECT_EQ (KNGClockKit::getMessage (fretClock).ext.note, 0);
    EXPECT_DOUBLE_EQ (fretClock.step, 50.0);

    rig.instrument.midiOut.clear();
    // 60 * 44 = 2640 frames are almost 60 ms, enough for the 50 ms clock to fire and leave the
    // list.
    rig.run (60 * framesPerMs);
    EXPECT_FALSE (rig.isOnClockList (fretClock));
    EXPECT_EQ (rig.midiOutCount(), 0) << "the release and fret noises leave no note in the MIDI output";
}

TEST (Releases, PushingANoteStopsTheStringsReleaseSound)
{
    CtrlRig rig;
    rig.play (47);
    rig.noteOff (47);
    auto& clock = rig.module->releaser().getReleaseSoundClock (1);
    // Without this check the test would also pass if the noise had never been scheduled.
    ASSERT_TRUE (clock.isOn());
    rig.play (48);
    EXPECT_FALSE (clock.isOn());
}

TEST (Releases, ReleaseAllEmptiesEveryListAndTellsTheEditor)
{
    CtrlRig rig;
    rig.play (45);
    rig.play (57);
    rig.env->clear();
    KVCtrlMsg all;
    all.type = KVCtrlMsg::ReleaseAllShort;
    rig.module->processCtrlMsg (all);
    EXPECT_EQ (all.type, KVCtrlMsg::ReleaseAllShort) << "passed on to the voices";
    EXPECT_EQ (ofType (rig.env->engine, KVCtrlMsg::ReleaseString).size(), 2u);
    EXPECT_TRUE (rig.state().heldNotes.empty());
    // The module keeps notes in two places, one list overall and one per string, and both have to
    // be emptied.
    for (const auto& list : rig.state().stringNotes)
        EXPECT_TRUE (list.empty());
    ASSERT_FALSE (rig.env->reports.empty());
    EXPECT_EQ (rig.env->reports.back().type, KVCtrlMsg::ReleaseAllShort);
    EXPECT_TRUE (rig.env->flagRaised (kgFlagSoundingNotes));
}

TEST (Releases, ReportsReachTheEditorQueue)
{
    CtrlRig rig;
    rig.play (52);
    rig.noteOff (52);
    ASSERT_EQ (rig.env->reports.size(), 2u);
    EXPECT_EQ (rig.env->reports[0].type, KVCtrlMsg::NoteOn);
    EXPECT_EQ (rig.env->reports[1].type, KVCtrlMsg::NoteOff);
    // Key 52 is fret 2 on string 2. The note-off report repeats the position because the
    // controller finds sounding notes by string and fret.
    EXPECT_EQ (rig.env->reports[1].ext.playedString, 2);
    EXPECT_EQ (rig.env->reports[1].ext.playedFret, 2);
}

TEST (MidiOut, PlayedNotesAreWrittenOnTheStringChannel)
{
    CtrlRig rig;
    // String 5 is mapped to 20, beyond the highest zero-based MIDI channel, 15. The note is
    // expected on channel 16, which is 15 in JUCE's count from 1.
    const int32_t channels[6] = { 0, 1, 2, 3, 4, 20 };
    rig.instrument.stringChannels = channels;
    rig.play (69, 100);   // string 5
    rig.noteOff (69);
    std::vector<juce::MidiMessage> out;
    for (const auto metadata : rig.instrument.midiOut)
        out.push_back (metadata.getMessage());
    ASSERT_EQ (out.size(), 2u);
    EXPECT_TRUE (out[0].isNoteOn());
    EXPECT_EQ (out[0].getChannel(), 16);
    EXPECT_EQ (out[0].getNoteNumber(), 69);
    EXPECT_TRUE (out[1].isNoteOff());
    // The instrument points at a local array that is destroyed before the rig, so the pointer is
    // taken back first.
    rig.instrument.stringChannels = nullptr;
}

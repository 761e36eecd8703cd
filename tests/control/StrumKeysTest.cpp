/*
 * Tests the keyboard layout used while strumming is on, where keys choose chords, pluck single
 * strings, start strums and patterns or change settings instead of sounding their own pitch.
 * StrumRig switches that mode on and gives the module a fake set of chords; most tests then press
 * keys and read the engine messages, parameters and clocks. A chord key usually comes first,
 * because plucks and later chord changes work from the chord it leaves behind. A few tests call
 * the chord and timing calculations directly, without a rig.
 */
#include "CtrlRig.h"
#include "control/KNGStrumKeys.h"
#include "plugin/LocalPluginController.h"

#include <gtest/gtest.h>

namespace
{
    // The chords are built from the parameters of the base class, which C++ constructs first. The
    // module receives only a pointer to them.
    struct StrumRig : CtrlRig
    {
        StrumRig() : chords (params)
        {
            set (pidStrumToggle, 1.0f);
            module->setChordProvider (&chords);
        }
        FakeChords chords;
    };

    int countType (const std::vector<KVCtrlMsg>& msgs, int type)
    {
        return (int) std::count_if (msgs.begin(), msgs.end(), [type] (const KVCtrlMsg& m) { return m.type == type; });
    }
}

TEST (StrumKeys, KeysWithoutAMeaningDoNothing)
{
    StrumRig rig;
    for (int key : { 31, 32, 33, 34, 35, 87, 88 })
    {
        EXPECT_EQ (rig.noteOn (key).type, KVCtrlMsg::Nothing) << "key " << key;
        rig.noteOff (key);
    }
    EXPECT_TRUE (rig.env->engine.empty());
    // -1 means that no string is forced, so these keys leave no hidden state behind either.
    EXPECT_EQ (rig.playState().forcedString, -1);
}

TEST (StrumKeys, SelectModeChoosesTheChordSlot)
{
    StrumRig rig;
    // The slot is the key minus 36: 36 gives 0 and 59 gives 23.
    rig.noteOn (36);
    EXPECT_FLOAT_EQ (rig.params.getParameter (pidChordIndex), 0.0f);
    rig.noteOn (59);
    EXPECT_FLOAT_EQ (rig.params.getParameter (pidChordIndex), 23.0f);
}

TEST (StrumKeys, SoftChordChangeCutsOnlyTheChangedStrings)
{
    StrumRig rig;
    rig.noteOn (36);            // C
    rig.env->clear();
    // The velocity decides how the change sounds: 40 cuts string by string, while 100 in the next
    // test cuts everything and adds a scratch.
    rig.noteOn (37, 40);        // G: strings 1, 2, 4 and 5 change; 3 rings on
    std::vector<int> cutStrings;
    for (const auto& m : rig.env->engine)
        if (m.type == KVCtrlMsg::ReleaseString && m.resolved && m.ext.velocity != 126)
            cutStrings.push_back (m.ext.string);
    EXPECT_EQ (cutStrings, (std::vector<int> { 1, 2, 4, 5 })) << "string 0 was muted, string 3 keeps its fret";
}

TEST (StrumKeys, HardChordChangeCutsAllAndScratches)
{
    StrumRig rig;
    rig.noteOn (36, 40);
    rig.env->clear();
    rig.noteOn (37, 100);
    EXPECT_EQ (countType (rig.env->engine, KVCtrlMsg::ReleaseAllShort), 1);
    ASSERT_EQ (countType (rig.env->engine, KVCtrlMsg::NoteOn), 1);
    EXPECT_EQ (rig.env->engine.back().ext.groupId, 28) << "the scratch";
}

TEST (StrumKeys, DetectModeScratchesOnceWhileChordKeysAreHeld)
{
    StrumRig rig;
    rig.set (pidChordMode, 1.0f);
    rig.noteOn (36, 100);
    rig.noteOn (40, 100);   // C and E: recognised
    // The first key alone starts no detection; it takes two held keys.
    EXPECT_EQ (rig.chords.detections, 1);
    EXPECT_TRUE (rig.state().chordNotesHeld);
    const int scratches = countType (rig.env->engine, KVCtrlMsg::NoteOn);
    EXPECT_EQ (scratches, 1);

    rig.noteOn (43, 100);   // a third key: no second scratch while held
    EXPECT_EQ (countType (rig.env->engine, KVCtrlMsg::NoteOn), scratches);

    // The flag falls once all three keys are up, which is what allows a later chord to scratch
    // again.
    for (int key : { 36, 40, 43 })
        rig.noteOff (key);
    EXPECT_FALSE (rig.state().chordNotesHeld);
}

TEST (StrumKeys, DetectModeKeepsTheChordWhenNothingIsRecognised)
{
    StrumRig rig;
    rig.set (pidChordMode, 1.0f);
    rig.chords.detected.frets = { { 3, 2, 0, 0, 0, 3 } };
    rig.chords.detected.position = 2;
    rig.noteOn (38, 40);   // one bass key re-frets the chord
    // Copied after the bass key has changed the shape, so the comparison covers only what the
    // unrecognised pair does.
    const auto before = rig.chords.detected.frets;
    rig.noteOn (41, 40);   // D and F: "User"
    EXPECT_EQ (rig.chords.detections, 1);
    EXPECT_EQ (rig.chords.detected.frets, before);
    EXPECT_FLOAT_EQ (rig.params.getParameter (pidDetectedPosition), 2.0f);
}

TEST (StrumKeys, TrebleKeyChangesAtMostOneString)
{
    KNGChordShape chord;
    chord.frets = { { 3, 2, 0, 0, 0, 3 } };   // G
    const auto before = chord.frets;
    // Key 52 is an E, and so is the open string 5 (key 64). That string goes from fret 3 to 0 and
    // no other may move.
    KNGStrumKeys::refretForKey (chord, 52);      // E above 47
    int changed = 0;
    for (size_t s = 0; s < 6; ++s)
        changed += chord.frets[s] != before[s] ? 1 : 0;
    EXPECT_LE (changed, 1);
    EXPECT_EQ (chord.frets[5], 0) << "string 5 sounds E at fret 0 (b = 0)";
}

TEST (StrumKeys, BassKeyMutesTheStringsBelowIt)
{
    KNGChordShape chord;
    chord.frets = { { 3, 2, 0, 0, 0, 3 } };
    // String 2 already sounds D when open, so it stays, the two lower strings are muted with -1
    // and the higher ones are left alone.
    KNGStrumKeys::refretForKey (chord, 38);      // D: b = 0, string 2 open
    EXPECT_EQ (chord.frets, (std::array<int32_t, 6> { { -1, -1, 0, 0, 0, 3 } }));

    chord.frets = { { 8, 10, 10, 9, 8, 8 } };    // b = 8
    KNGStrumKeys::refretForKey (chord, 37);      // C#: nothing within frets 8..12 of string 0 or 1 ... string 0 fret 9
    // String 0 is E, so fret 9 gives key 49, a C# one octave above the pressed 37.
    EXPECT_EQ (chord.frets[0], 9);
}

TEST (StrumKeys, StrumTimeAndHumanisation)
{
    // The second argument is added to the time, 29 - 4 = 25, and mode 1 multiplies it by five: 29
    // * 5 = 145.
    EXPECT_EQ (KNGStrumKeys::strumTimeMs (29, 0, 0), 29);
    EXPECT_EQ (KNGStrumKeys::strumTimeMs (29, 0, 1), 145);
    EXPECT_EQ (KNGStrumKeys::strumTimeMs (29, -4, 0), 25);

    StrumRig rig;
    rig.set (pidStrumTime, 29.0f);
    // Without random variation the step must match the set time exactly.
    rig.set (pidStrumTimeHumanise, 0.0f);
    rig.noteOn (72, 100);
    auto& strummer = rig.module->getStrummer();
    EXPECT_TRUE (rig.isOnClockList (strummer));
    EXPECT_DOUBLE_EQ (strummer.step, 29.0);
    EXPECT_TRUE (rig.env->flagRaised (kgFlagStrokeUp));
    // Letting go of the strum key stops the strummer and releases the strings.
    rig.noteOff (72);
    EXPECT_FALSE (strummer.isOn());
    EXPECT_EQ (countType (rig.env->engine, KVCtrlMsg::ReleaseAll), 1);

    rig.set (pidStrumTimeMode, 1.0f);
    rig.env->clear();
    rig.noteOn (76, 100);
    EXPECT_DOUBLE_EQ (strummer.step, 145.0);
    EXPECT_TRUE (rig.env->flagRaised (kgFlagStrokeDown));
}

TEST (StrumKeys, HumanisedStrumStaysInsideItsRange)
{
    StrumRig rig;
    rig.set (pidStrumTime, 50.0f);
    rig.set (pidStrumTimeHumanise, 10.0f);
    // The variation is random, so the strum is repeated 50 times; each step must lie within 50 -
    // 10 and 50 + 10.
    for (int i = 0; i < 50; ++i)
    {
        rig.noteOn (74, 100);
        const double step = rig.module->getStrummer().step;
        EXPECT_GE (step, 40.0);
        EXPECT_LE (step, 60.0);
        rig.noteOff (74);
    }
}

TEST (StrumKeys, PatternKeysStartAndStopTheSequencer)
{
    // The toggle reads back whether the sequencer runs: give the list the
    // module's sequencer and a running engine.
    StrumRig rig;
    rig.params.sequencer = &rig.module->getSequencer();
    rig.params.prepareState = 1;
    rig.noteOn (66);
    EXPECT_FLOAT_EQ (rig.params.getParameter (pidPatternIndex), 3.0f);
    EXPECT_FLOAT_EQ (rig.params.getParameter (pidSequencerPlay), 1.0f);
    // The pattern runs only while its key is held.
    rig.noteOff (66);
    EXPECT_FLOAT_EQ (rig.params.getParameter (pidSequencerPlay), 0.0f);
}

TEST (StrumKeys, PluckKeysPlayTheChordsStrings)
{
    StrumRig rig;
    rig.noteOn (36);            // C: string 0 muted
    rig.env->clear();
    rig.noteOn (64, 90);        // string 1, fret 3
    ASSERT_EQ (countType (rig.env->engine, KVCtrlMsg::NoteOn), 1);
    const auto& note = rig.env->engine.back();
    EXPECT_EQ (note.ext.playedString, 1);
    EXPECT_EQ (note.ext.playedFret, 3);
    EXPECT_TRUE (rig.env->flagRaised (kgFlagPickToNote));
    rig.noteOff (64);
    EXPECT_TRUE (rig.state().heldNotes.empty());

    // The muted string has no fret of its own in this chord, so the pluck falls back to a preset
    // one.
    rig.env->clear();
    rig.noteOn (62, 90);        // string 0 is muted in C, not a "User" chord: the preset fret
    ASSERT_EQ (countType (rig.env->engine, KVCtrlMsg::NoteOn), 1);
    EXPECT_EQ (rig.env->engine.back().ext.playedFret, 0);

    // Slot 0 is the chord chosen by key 36. Marking it as the user's own turns the same key
    // silent, because its muted strings are taken as intended.
    rig.chords.slots[0].isUser = true;
    rig.env->clear();
    rig.noteOn (62, 90);
    EXPECT_TRUE (rig.env->engine.empty()) << "a muted string of a user chord is not plucked";
}

TEST (StrumKeys, StrokeNoiseKeyCountsThroughFourNoises)
{
    StrumRig rig;
    // The fifth stroke is back at 74, which shows that the counter wraps after four.
    const int groups[] = { 74, 77, 75, 78, 74 };
    for (int i = 0; i < 5; ++i)
    {
        rig.env->clear();
        rig.noteOn (77, 100);
        ASSERT_EQ (countType (rig.env->engine, KVCtrlMsg::ReleaseAllShort), 1);
        ASSERT_EQ (countType (rig.env->engine, KVCtrlMsg::NoteOn), 1);
        EXPECT_EQ (rig.env->engine.back().ext.groupId, groups[i]) << "stroke " << i;
    }
}

TEST (StrumKeys, StrumTimeAndChordModeKeys)
{
    StrumRig rig;
    // The key maps its velocity onto this range, and the hardest hit, 127, gives the shortest
    // time.
    rig.env->ranges[pidStrumTime] = { 1.0f, 1000.0f };
    rig.noteOn (85, 127);
    EXPECT_FLOAT_EQ (rig.params.getParameter (pidStrumTime), 1.0f);
    rig.noteOn (86, 100);
    EXPECT_FLOAT_EQ (rig.params.getParameter (pidChordMode), 1.0f);
}

TEST (StrumKeys, WithoutChordRecordsChordKeysOnlySetTheirParameter)
{
    // A plain CtrlRig sets no chord provider. Key 40 still selects slot 40 - 36 = 4, but neither
    // it nor the pluck key has a shape to play.
    CtrlRig rig;
    rig.set (pidStrumToggle, 1.0f);
    rig.noteOn (40, 100);
    EXPECT_FLOAT_EQ (rig.params.getParameter (pidChordIndex), 4.0f);
    EXPECT_TRUE (rig.env->engine.empty());
    rig.noteOn (64, 100);
    EXPECT_TRUE (rig.env->engine.empty());
}

TEST (Reset, ForgetsKeysAndStopsPlayers)
{
    CtrlRig rig;
    rig.set (pidSequencerPlay, 1.0f);
    rig.set (pidTabPlay, 1.0f);
    rig.set (pidTabFollowHost, 1.0f);
    // Planted by hand so that the reset has something to forget; -1 stands for no key.
    rig.state().lastStrumKey = 72;
    rig.state().heldChordKeys.push_back (40);
    rig.module->reset();
    EXPECT_EQ (rig.state().lastStrumKey, -1);
    EXPECT_TRUE (rig.state().heldChordKeys.empty());
    EXPECT_FLOAT_EQ (rig.params.getParameter (pidSequencerPlay), 0.0f);
    EXPECT_FLOAT_EQ (rig.params.getParameter (pidTabPlay), 0.0f);
}

TEST (StrumKeys, LegatoChordChangeMovesHeldStrings)
{
    StrumRig rig;
    rig.noteOn (29);            // hammer-on and pull-off mode
    rig.noteOn (36, 40);        // C
    // Both pluck keys stay down, since only strings with a held note can move by legato.
    rig.noteOn (64, 90);        // pluck string 1 at fret 3
    rig.noteOn (62, 90);        // string 0: muted in C, plays its preset fret 0
    rig.env->clear();

    rig.noteOn (37, 90);        // G: string 1 to fret 2, string 0 to fret 3
    std::vector<int> groups;
    for (const auto& m : rig.env->engine)
        if (m.type == KVCtrlMsg::NoteOn)
            groups.push_back (m.ext.groupId);
    // String 1 goes down from fret 3 to 2 and string 0 up from 0 to 3, so one change gives both
    // kinds of legato. String 1, plucked first, also comes first.
    EXPECT_EQ (groups, (std::vector<int> { 11, 6 })) << "pull-off on string 1, hammer-on on string 0";
}

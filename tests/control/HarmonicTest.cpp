/*
 * Drives the natural-harmonic articulation from both of its inputs: notes given as string and fret
 * through rig.ctrl, and pitches through rig.noteOn. Key 25 selects the articulation first; the
 * message that comes back shows which sample was chosen, while pushedHarmonics and the engine log
 * show what was kept and sent. The later tests call the releaser and the static tables directly,
 * without a key switch, to pin the index limits behind the harmonic companion and the slide-out
 * shift.
 */
#include "CtrlRig.h"
#include "control/KNGGuitarTables.h"

#include <gtest/gtest.h>

TEST (NaturalHarmonic, EditorNoteOnAHarmonicFretPlaysTheTableSample)
{
    CtrlRig rig;
    rig.noteOn (25);
    ASSERT_EQ (rig.playState().articulationCode, artNaturalHarmonic);

    // The position played and the sample used differ: string 0 fret 5 is looked up as string 1
    // fret 7, whose pitch is 45 + 7 = 52. The played pair travels beside it for display.
    const auto msg = rig.ctrl (KVCtrlMsg::NoteOn, 0, 5, 100);
    ASSERT_EQ (msg.type, KVCtrlMsg::NoteOn);
    EXPECT_EQ (msg.ext.string, 1);
    EXPECT_EQ (msg.ext.fret, 7);
    EXPECT_EQ (msg.ext.note, 52);
    EXPECT_EQ (msg.ext.groupId, 54);
    EXPECT_EQ (msg.ext.playedString, 0) << "shown where it was played";
    EXPECT_EQ (msg.ext.playedFret, 5);
    EXPECT_EQ (rig.state().pushedHarmonics.size(), 1u);
}

TEST (NaturalHarmonic, OtherFretsPlayNothing)
{
    CtrlRig rig;
    rig.noteOn (25);
    for (int fret : { 0, 1, 2, 4, 6, 8, 10, 11, 13, 22 })
        EXPECT_EQ (rig.ctrl (KVCtrlMsg::NoteOn, 0, fret).type, KVCtrlMsg::Nothing) << "fret " << fret;
    EXPECT_TRUE (rig.state().pushedHarmonics.empty());
}

TEST (NaturalHarmonic, FullVelocityPlaysAnArtificialHarmonic)
{
    CtrlRig rig;
    rig.noteOn (25);
    // Velocity 127 lets fret 4 sound, a fret that gives nothing on string 0 in the test above.
    const auto msg = rig.ctrl (KVCtrlMsg::NoteOn, 2, 4, 127);
    EXPECT_EQ (msg.type, KVCtrlMsg::NoteOn);
    EXPECT_EQ (msg.ext.groupId, 59);
}

TEST (NaturalHarmonic, KeyInputMapsPitchToHarmonic)
{
    CtrlRig rig;
    rig.noteOn (25);
    const auto msg = rig.noteOn (52, 100);
    ASSERT_EQ (msg.type, KVCtrlMsg::NoteOn);
    EXPECT_EQ (msg.ext.string, 1);
    EXPECT_EQ (msg.ext.fret, 7);
    EXPECT_EQ (msg.ext.groupId, 54);
    EXPECT_EQ (msg.ext.note + msg.ext.pitchShift, 52);
    EXPECT_TRUE (msg.ext.reportToUi);
    EXPECT_TRUE (msg.ext.forceMidiOut);

    rig.env->clear();
    rig.noteOff (52);
    ASSERT_EQ (rig.env->engine.size(), 1u);
    EXPECT_EQ (rig.env->engine[0].type, KVCtrlMsg::NoteOff);
    EXPECT_EQ (rig.env->engine[0].ext.groupId, 54);
    EXPECT_TRUE (rig.state().pushedHarmonics.empty());
}

TEST (NaturalHarmonic, LoweredStringKeepsTheTableIndexInside)
{
    CtrlRig rig;
    rig.set (pidTuningString0 + 5, -2.0f);   // the string the top harmonics sound on
    rig.module->refreshOpenStrings();
    rig.noteOn (25);

    // Index 83 - 40 + 2 = 45 would lie past the 44-entry tables.
    const auto msg = rig.noteOn (83, 100);
    ASSERT_EQ (msg.type, KVCtrlMsg::NoteOn);
    EXPECT_EQ (msg.ext.note + msg.ext.pitchShift, 83) << "still sounds the key";
    EXPECT_GE (msg.ext.string, 0);
    EXPECT_LT (msg.ext.string, 6);
}

TEST (NaturalHarmonic, CompanionOnlyInsideTheTables)
{
    KVCtrlExt note;
    KVCtrlExt companion;
    note.note = 60;
    note.pitchShift = 1;
    // The table index is note - 40 without the pitch shift: 60 gives 20, and the group is 55 minus
    // the string stored there. The shift still carries over, so the companion sounds 61.
    ASSERT_TRUE (KNGNoteReleaser::makeHarmonicCompanion (note, companion));
    EXPECT_EQ (companion.groupId, 55 - KNGGuitarTables::nhNoteStrings_[20]);
    EXPECT_EQ (companion.velocity, 126);
    EXPECT_EQ (companion.note + companion.pitchShift, 61);
    EXPECT_FALSE (companion.reportToUi);

    note.note = 35;   // below 40: one octave up
    ASSERT_TRUE (KNGNoteReleaser::makeHarmonicCompanion (note, companion));
    EXPECT_EQ (companion.groupId, 55 - KNGGuitarTables::nhNoteStrings_[7]);

    // 84 - 40 = 44 is the first index past the 44 entries. 20 and -1 fail at the other end: even
    // an octave up they stay below 40.
    for (int n : { 84, 86, 88, 127, 20, -1 })
    {
        note.note = n;
        EXPECT_FALSE (KNGNoteReleaser::makeHarmonicCompanion (note, companion)) << "note " << n;
    }
}

TEST (NaturalHarmonic, ReleasingAHighNoteWithCompanionSendsOnlyTheNote)
{
    CtrlRig rig;
    KVCtrlExt note;
    // 86 would need index 46, so the companion flag alone must not produce a second message. Note
    // 60 further down has an entry and sends two.
    note.note = 86;
    note.groupId = 79;
    note.harmonicCompanion = true;
    rig.module->releaser().releaseNote (note, false);
    ASSERT_EQ (rig.env->engine.size(), 1u);
    EXPECT_EQ (rig.env->engine[0].ext.note, 86);

    rig.env->clear();
    note.note = 60;
    rig.module->releaser().releaseNote (note, true);
    ASSERT_EQ (rig.env->engine.size(), 2u);
    EXPECT_EQ (rig.env->engine[1].type, KVCtrlMsg::ReleaseString);
    EXPECT_EQ (rig.env->engine[1].ext.velocity, 126);
}

TEST (SlideOut, GuardedTableAndItsValues)
{
    EXPECT_EQ (KNGGuitarTables::slideOutShift (-1), 0);
    EXPECT_EQ (KNGGuitarTables::slideOutShift (46), 0);
    // The table, not the worked example beside it, decides: string 2 fret 22
    // (index 29) gives 0 and string 3 fret 3 (index 15) gives 1.
    EXPECT_EQ (KNGGuitarTables::slideOutShift (50 + 22 - 43), 0);
    EXPECT_EQ (KNGGuitarTables::slideOutShift (55 + 3 - 43), 1);
}

/*
 * Tests the legato chain: notes pressed shortly after a legato mode key are grouped, and a later
 * key outside their range moves the whole group by the same interval. Depending on mode and
 * distance, the move comes out as slide samples, hammer-ons and pull-offs, or a running glide.
 * buildChain sets up the common start and must run the clock past the window, because only then
 * does a new key move the chain instead of joining it.
 */
#include "CtrlRig.h"
#include "control/KNGClockKit.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int framesPerMs = 44;

    // Keeps the order of the log, so the index in the result follows the order in which the chain
    // was played: string 1, string 0, string 2. Releases and unresolved messages are dropped.
    std::vector<KVCtrlMsg> resolvedNoteOns (const std::vector<KVCtrlMsg>& msgs)
    {
        std::vector<KVCtrlMsg> out;
        for (const auto& m : msgs)
            if (m.type == KVCtrlMsg::NoteOn && m.resolved)
                out.push_back (m);
        return out;
    }

    /** Legato-slide mode with a chain of three notes: string 1 fret 3,
        string 0 open, string 2 fret 3. */
    void buildChain (CtrlRig& rig, int modeKey)
    {
        // The ASSERT macros return from the enclosing function, so this helper has to stay void.
        rig.noteOn (modeKey, 100);
        rig.play (48);
        rig.play (40);
        rig.play (53);
        ASSERT_EQ (rig.state().legatoChain.size(), 3u);
        ASSERT_TRUE (rig.state().legatoModeActive);
        // 50 * 44 = 2200 frames, safely more than the 45 * 44 = 1980 of the window.
        rig.run (50 * framesPerMs);   // the 45 ms window closes
        ASSERT_FALSE (rig.state().legatoModeActive);
        rig.env->clear();
    }
}

TEST (LegatoChain, KeysWithin45MsFormAChain)
{
    CtrlRig rig;
    buildChain (rig, 28);
    const auto& range = rig.state().legatoRange;
    EXPECT_EQ (range.lowestNote, 40);
    EXPECT_EQ (range.highestNote, 53);
    EXPECT_EQ (range.lowestFret, 0);
    EXPECT_EQ (range.highestFret, 3);
    for (const auto& note : rig.state().legatoChain)
        EXPECT_EQ (note.triggerNote, note.note + note.pitchShift);
}

TEST (LegatoChain, AKeyTwoAboveMovesTheWholeChainBySlides)
{
    CtrlRig rig;
    buildChain (rig, 28);
    // 55 lies 2 above the chain's highest note, 53, so every note moves up 2 frets: 3 to 5, 0 to 2
    // and 3 to 5. Slide-up groups are 47 minus the string, which gives 46 and 45.
    rig.noteOn (55, 90);

    const auto moves = resolvedNoteOns (rig.env->engine);
    ASSERT_EQ (moves.size(), 3u);
    EXPECT_EQ (moves[0].ext.playedString, 1);
    EXPECT_EQ (moves[0].ext.playedFret, 5);
    EXPECT_EQ (moves[0].ext.groupId, 46) << "slide up";
    EXPECT_EQ (moves[1].ext.playedString, 0);
    EXPECT_EQ (moves[1].ext.playedFret, 2);
    EXPECT_EQ (moves[1].ext.groupId, 84) << "from an open string: sustain";
    EXPECT_EQ (moves[2].ext.playedString, 2);
    EXPECT_EQ (moves[2].ext.groupId, 45);
    for (const auto& m : moves)
        EXPECT_EQ (m.ext.velocity, 90);

    // The range moves with the notes, so the next key is measured from 55. The moved notes replace
    // the old ones, which keeps heldNotes at three.
    EXPECT_EQ (rig.state().legatoRange.highestNote, 55);
    EXPECT_EQ (rig.state().legatoRange.highestFret, 5);
    EXPECT_EQ (rig.state().heldNotes.size(), 3u);
}

TEST (LegatoChain, HammerModeMovesWithHammerOnsAndPullOffs)
{
    CtrlRig rig;
    buildChain (rig, 29);
    rig.noteOn (57, 90);   // four above: hammer mode always moves
    auto moves = resolvedNoteOns (rig.env->engine);
    ASSERT_EQ (moves.size(), 3u);
    EXPECT_EQ (moves[0].ext.groupId, 5);

    rig.env->clear();
    // The first move raised the chain by 57 - 53 = 4, so its lowest note is now 44. 42 is below
    // that and pulls it down by 2, with the pull-off group for string 1.
    rig.noteOn (42, 90);   // two below the moved chain
    moves = resolvedNoteOns (rig.env->engine);
    ASSERT_EQ (moves.size(), 3u);
    EXPECT_EQ (moves[0].ext.groupId, 11);
}

TEST (LegatoChain, MovesThatLeaveTheNeckMoveNothing)
{
    CtrlRig rig;
    buildChain (rig, 29);
    rig.noteOn (73, 90);   // would put string 1 at fret 23
    EXPECT_TRUE (resolvedNoteOns (rig.env->engine).empty());
    // 45 lies between 40 and 53, so there is no direction to move in.
    rig.noteOn (45, 90);   // inside the chain's range
    EXPECT_TRUE (resolvedNoteOns (rig.env->engine).empty());
}

TEST (LegatoChain, AFarSlideStartsTheGlide)
{
    CtrlRig rig;
    buildChain (rig, 28);
    // 60 is 7 above the highest note, too far for one slide sample. The glide begins one semitone
    // above 53, at 54, and heads for 60.
    rig.noteOn (60, 80);
    auto& glide = rig.module->getMidiGlide();
    ASSERT_TRUE (glide.isOn());
    EXPECT_TRUE (rig.isOnClockList (glide));
    EXPECT_EQ (KNGClockKit::getGlideTarget (glide), 60);
    EXPECT_EQ (KNGClockKit::getGlideCurrent (glide), 54);
    EXPECT_TRUE (KNGClockKit::isGlideUp (glide));
    EXPECT_DOUBLE_EQ (glide.step, 112.0);

    rig.noteOff (60);
    EXPECT_EQ (KNGClockKit::getGlideTarget (glide), -1) << "the key's note-off ends the glide";
    EXPECT_FALSE (glide.isOn());
}

TEST (LegatoChain, ReleasingAllChainNotesReturnsToTheSavedArticulation)
{
    CtrlRig rig;
    rig.noteOn (26);
    rig.noteOff (26);
    buildChain (rig, 28);
    // Once the last chain note goes, the range falls back to -1 and the articulation stored when
    // key 28 was pressed, palm mute, returns.
    for (int key : { 48, 40, 53 })
        rig.noteOff (key);
    EXPECT_TRUE (rig.state().legatoChain.empty());
    EXPECT_EQ (rig.state().legatoRange.highestNote, -1);
    EXPECT_EQ (rig.playState().articulationCode, artPalmMute);
}

TEST (LegatoChain, LiftingAFingerResoundsThePreviousNote)
{
    CtrlRig rig;
    rig.noteOn (29, 100);
    rig.play (45);               // string 1 open starts the chain
    rig.run (50 * framesPerMs);
    rig.noteOn (47, 90);         // the chain moves: a hammer-on to fret 2
    ASSERT_EQ (rig.state().stringNotes[1].size(), 2u);
    rig.env->clear();

    // stringNotes[1] holds 45 below 47. Lifting 47 uncovers the open string, which sounds again as
    // a new note, and one held note remains.
    rig.noteOff (47);
    const auto back = resolvedNoteOns (rig.env->engine);
    ASSERT_EQ (back.size(), 1u);
    EXPECT_EQ (back[0].ext.playedFret, 0);
    EXPECT_EQ (back[0].ext.note + back[0].ext.pitchShift, 45);
    EXPECT_EQ (back[0].ext.velocity, 90);
    EXPECT_EQ (rig.state().heldNotes.size(), 1u);
}

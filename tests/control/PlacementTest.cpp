/*
 * Checks how a pitch, or a string and fret from the editor, becomes a playable position, a sample
 * fret and a sample group. A parameterised table covers the plain cases; separate tests cover
 * forced strings, tuning, the capo window, sample cycling, channel-per-string input and editor
 * legato. Two results recur: playedString and playedFret say where the note lies on the neck,
 * while fret, note and pitchShift describe the sample. note + pitchShift is the pitch that sounds,
 * whichever sample is used.
 */
#include "CtrlRig.h"
#include "control/KNGClockKit.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace
{
    struct PlacementCase
    {
        const char* name;
        std::vector<int> keySwitches;   // pressed and released before the key
        int capo;
        int capoLogic;
        int key;
        int velocity;
        // For a row whose type is not NoteOn the test stops after comparing it, so the -1 entries
        // for string, fret and group are fillers.
        int type;
        int string;
        int fret;
        int group;
    };

    // GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
    // PlacementCase. Failures then show the row's name instead of raw bytes.
    void PrintTo (const PlacementCase& c, std::ostream* os) { *os << c.name; }

    class Placement : public ::testing::TestWithParam<PlacementCase> {};
}

TEST_P (Placement, KeyBecomesStringFretAndGroup)
{
    const auto& c = GetParam();
    CtrlRig rig;
    // Logic and capo must be set before the window moves, because both limit where moveCapoWindow
    // may put it.
    rig.set (pidCapoLogic, (float) c.capoLogic);
    rig.set (pidCapo, (float) c.capo);
    rig.module->moveCapoWindow (c.capo);

    for (int key : c.keySwitches)
    {
        rig.noteOn (key);
        rig.noteOff (key);
    }
    const auto msg = rig.noteOn (c.key, c.velocity);
    EXPECT_EQ (msg.type, c.type);
    if (c.type != KVCtrlMsg::NoteOn)
        return;
    EXPECT_EQ (msg.ext.playedString, c.string);
    EXPECT_EQ (msg.ext.playedFret, c.fret);
    EXPECT_EQ (msg.ext.groupId, c.group);
    // The capo raises what is heard: key 45 with capo 2 sounds 47, which is fret 2 on string 1.
    EXPECT_EQ (msg.ext.note + msg.ext.pitchShift, c.key + c.capo) << "the key sounds at its own pitch";
    EXPECT_TRUE (msg.ext.reportToUi);
}

// The open strings are 40, 45, 50, 55, 59 and 64, so key 69 on string 5 is fret 69 - 64 = 5.
// Sustain groups count down from 84 by string: 84 on string 0, 79 on string 5.
INSTANTIATE_TEST_SUITE_P (Keys, Placement, ::testing::Values (
    PlacementCase { "logic 0, key 40 on the open low string", {}, 0, 0, 40, 100, 0, 0, 0, 84 },
    PlacementCase { "logic 0, key 45 on string 1", {}, 0, 0, 45, 100, 0, 1, 0, 83 },
    PlacementCase { "logic 0, key 49 stays on string 1", {}, 0, 0, 49, 100, 0, 1, 4, 83 },
    PlacementCase { "logic 0, key 52 on string 2", {}, 0, 0, 52, 100, 0, 2, 2, 82 },
    PlacementCase { "logic 0, key 69 on string 5", {}, 0, 0, 69, 100, 0, 5, 5, 79 },
    PlacementCase { "logic 1, key 45 on string 1", {}, 0, 1, 45, 100, 0, 1, 0, 83 },
    PlacementCase { "logic 1, key 50 on string 2", {}, 0, 1, 50, 100, 0, 2, 0, 82 },
    PlacementCase { "capo 2 raises key 45 to string 1 fret 2", {}, 2, 0, 45, 100, 0, 1, 2, 83 },
    PlacementCase { "palm mute", { 26 }, 0, 0, 45, 100, 0, 1, 0, 66 },
    PlacementCase { "velocity 127 sustain plays the pop group", {}, 0, 0, 52, 127, 0, 2, 2, 16 },
    PlacementCase { "slide in on string 2", { 27 }, 0, 1, 52, 100, 0, 2, 2, 71 },
    PlacementCase { "slide in on string 1 plays sustain", { 27 }, 0, 1, 47, 100, 0, 1, 2, 83 },
    PlacementCase { "key 38 is below the open strings", {}, 0, 0, 38, 100, 30, -1, -1, -1 },
    PlacementCase { "key 87 is above the playing range", {}, 0, 0, 87, 100, 30, -1, -1, -1 }));

TEST (Placement, VelocitySwitchPlaysSustainOrPalmMute)
{
    CtrlRig rig;
    rig.noteOn (26);
    rig.noteOn (24);   // 24 while 26 is held
    EXPECT_EQ (rig.playState().articulationCode, artSustainOrMuteByVelocity);
    rig.noteOff (24);
    rig.noteOff (26);
    EXPECT_EQ (rig.playState().articulationCode, artSustainOrMuteByVelocity) << "releasing keeps the code";

    // Same key and same place, string 2 fret 2: velocity 100 gives the sustain group 84 - 2 = 82,
    // velocity 40 the palm-mute group 65.
    EXPECT_EQ (rig.noteOn (52, 100).ext.groupId, 82);
    rig.noteOff (52);
    EXPECT_EQ (rig.noteOn (52, 40).ext.groupId, 65);
}

TEST (Placement, AccentuateModeOneGivesTheArtificialHarmonic)
{
    CtrlRig rig;
    rig.set (pidAccentuateMode, 1.0f);
    // In the table above the same key and velocity give the pop group 16; only the accentuate mode
    // turns that into 59.
    EXPECT_EQ (rig.noteOn (52, 127).ext.groupId, 59);
}

TEST (Placement, FretRangeOfEditorNotes)
{
    CtrlRig rig;
    for (int s = 0; s < 6; ++s)
    {
        // Frets run from 0 to 22 on each string, so 22 is the last that plays, and 23 and -1 are
        // the first ones outside.
        EXPECT_EQ (rig.ctrl (KVCtrlMsg::NoteOn, s, 22).type, KVCtrlMsg::NoteOn) << "string " << s;
        EXPECT_EQ (rig.ctrl (KVCtrlMsg::NoteOn, s, 23).type, KVCtrlMsg::Nothing);
        EXPECT_EQ (rig.ctrl (KVCtrlMsg::NoteOn, s, -1).type, KVCtrlMsg::Nothing);
    }
    EXPECT_EQ (rig.ctrl (KVCtrlMsg::NoteOn, 6, 3).type, KVCtrlMsg::Nothing) << "no seventh string";
}

TEST (Placement, StringKeyForcesTheNextNoteOnly)
{
    CtrlRig rig;
    rig.noteOn (33);
    EXPECT_EQ (rig.playState().forcedString, 2);
    // On string 2 the key needs fret 60 - 50 = 10. The force is used up by this one note, so the
    // next 60 goes to string 3 at fret 60 - 55 = 5.
    auto msg = rig.noteOn (60);
    EXPECT_EQ (msg.ext.playedString, 2);
    EXPECT_EQ (msg.ext.playedFret, 10);
    EXPECT_EQ (rig.playState().forcedString, -1);
    rig.noteOff (60);

    msg = rig.noteOn (60);
    EXPECT_EQ (msg.ext.playedString, 3) << "placed freely again";
    EXPECT_EQ (msg.ext.playedFret, 5);
}

TEST (Placement, ForcedStringOutsideItsRangePlaysNothing)
{
    CtrlRig rig;
    rig.noteOn (36);   // string 5, open 64
    // 60 is below the open 64 of string 5, so no fret fits. The force is still spent, and the next
    // key is placed freely.
    EXPECT_EQ (rig.noteOn (60).type, KVCtrlMsg::Nothing);
    EXPECT_EQ (rig.playState().forcedString, -1);
}

TEST (Placement, LowKeysPlayOnlyOnALoweredLowString)
{
    CtrlRig rig;
    EXPECT_EQ (rig.noteOn (38).type, KVCtrlMsg::Nothing);
    // String 0 is open at 40 - 2 = 38 once the open strings are refreshed, so the key that gave
    // nothing before becomes its fret 0.
    rig.set (pidTuningString0, -2.0f);
    rig.module->refreshOpenStrings();
    rig.set (pidCapoLogic, 1.0f);
    const auto msg = rig.noteOn (38);
    ASSERT_EQ (msg.type, KVCtrlMsg::NoteOn);
    EXPECT_EQ (msg.ext.playedString, 0);
    EXPECT_EQ (msg.ext.playedFret, 0);
    EXPECT_EQ (msg.ext.note + msg.ext.pitchShift, 38);
}

TEST (Placement, CapoSetKeyMovesTheWindow)
{
    CtrlRig rig;
    // Under logic 0 the window stops at position 10, so reaching 18 needs logic 1.
    rig.set (pidCapoLogic, 1.0f);
    rig.noteOn (37);
    EXPECT_TRUE (rig.playState().capoSetMode);

    rig.noteOn (59);
    EXPECT_TRUE (rig.playState().capoSetMode) << "59 lies beyond the capo keys";

    // The position is the key minus the open low string, 58 - 40 = 18. This key also ends the set
    // mode, and it makes a noise with note 0 instead of sounding its pitch.
    const auto msg = rig.noteOn (58, 90);
    EXPECT_FALSE (rig.playState().capoSetMode);
    EXPECT_EQ (rig.playState().capoPosition, 18);
    EXPECT_EQ (msg.type, KVCtrlMsg::NoteOn);
    EXPECT_EQ (msg.ext.groupId, 28);
    EXPECT_EQ (msg.ext.note, 0);
    EXPECT_EQ (msg.ext.velocity, 90);

    rig.env->clear();
    // The release of the capo key is swallowed: it clears lastCapoKey and sends the engine
    // nothing.
    EXPECT_EQ (rig.noteOff (58).type, KVCtrlMsg::Nothing);
    EXPECT_EQ (rig.state().lastCapoKey, -1);
    EXPECT_TRUE (rig.env->engine.empty());
}

TEST (Placement, CapoWindowFollowsLogicZeroLimit)
{
    CtrlRig rig;
    // The request for 14 is cut to 10, where the window top meets the last fret, 22. The lowest
    // playable note is then 40 + 10 = 50.
    rig.module->moveCapoWindow (14);
    EXPECT_EQ (rig.playState().capoPosition, 10);
    EXPECT_EQ (rig.state().window.windowTopFret, 22);
    EXPECT_EQ (rig.state().window.lowestPlayable, 50);
    rig.set (pidCapo, 3.0f);
    rig.module->moveCapoWindow (1);
    EXPECT_EQ (rig.playState().capoPosition, 3) << "never below the capo";
}

TEST (Placement, LoweredStringUsesTheStandardSample)
{
    CtrlRig rig;
    rig.set (pidTuningString0, -2.0f);
    rig.module->refreshOpenStrings();

    // String 0 is now open at 38, so fret 1 must sound 39. Two frets lower would be -1, so the
    // sample stays at fret 1 (note 41) and is shifted by -2.
    auto msg = rig.ctrl (KVCtrlMsg::NoteOn, 0, 1);
    EXPECT_EQ (msg.ext.fret, 1);
    EXPECT_EQ (msg.ext.pitchShift, -2);
    EXPECT_EQ (msg.ext.note + msg.ext.pitchShift, 39);
    rig.ctrl (KVCtrlMsg::NoteOff, 0, 1);

    // Here two frets lower exists: fret 3 on the standard string is 43, the same as 38 + 5, so no
    // shift is needed.
    msg = rig.ctrl (KVCtrlMsg::NoteOn, 0, 5);
    EXPECT_EQ (msg.ext.fret, 3);
    EXPECT_EQ (msg.ext.pitchShift, 0);
    EXPECT_EQ (msg.ext.note, 43);
}

TEST (Placement, SampleCyclingWalksTheNeighbouringFrets)
{
    CtrlRig rig;
    rig.set (pidCyclePlus, 1.0f);
    // Repeats take the sample from the fret itself, then one below, then one above, and start
    // again. The shift cancels the difference, as in fret 4 with +1, so the pitch stays 55.
    const int expectedFrets[] = { 5, 4, 6, 5 };
    const int expectedShifts[] = { 0, 1, -1, 0 };
    for (int i = 0; i < 4; ++i)
    {
        const auto msg = rig.ctrl (KVCtrlMsg::NoteOn, 2, 5);
        EXPECT_EQ (msg.ext.fret, expectedFrets[i]) << "note " << i;
        EXPECT_EQ (msg.ext.pitchShift, expectedShifts[i]) << "note " << i;
        EXPECT_EQ (msg.ext.playedFret, 5);
        EXPECT_EQ (msg.ext.note + msg.ext.pitchShift, 55);
    }
}

TEST (Placement, OpenStringFirstTakesTheOpenString)
{
    CtrlRig rig;
    rig.set (pidOpenStringFirst, 1.0f);
    rig.set (pidCapoLogic, 1.0f);
    // With the window at 5, key 55 could be taken at string 2 fret 5. The open-string setting must
    // win, although fret 0 lies outside the window.
    rig.module->moveCapoWindow (5);   // the window sits up the neck
    const auto msg = rig.noteOn (55);
    EXPECT_EQ (msg.ext.playedString, 3);
    EXPECT_EQ (msg.ext.playedFret, 0);
}

TEST (Placement, MidiGuitarChannelsChooseTheString)
{
    CtrlRig rig;
    rig.playState().midiGuitarEnabled = true;
    rig.playState().midiGuitarChannels = { { 0, 1, 2, 3, 4, 5 } };
    // Channel 3 stands for string 3, and 60 - 55 gives fret 5.
    const auto msg = rig.noteOn (60, 100, 3);
    EXPECT_EQ (msg.ext.playedString, 3);
    EXPECT_EQ (msg.ext.playedFret, 5);

    // The note-off on another channel leaves the note alone.
    rig.noteOff (60, 64, 4);
    EXPECT_EQ (rig.state().heldNotes.size(), 1u);
    rig.noteOff (60, 64, 3);
    EXPECT_TRUE (rig.state().heldNotes.empty());
}

TEST (Placement, EditorLegatoOnAHeldString)
{
    CtrlRig rig;
    rig.noteOn (29);   // hammer-on and pull-off mode
    // This note is left sounding on purpose: the legato groups come from the move between two
    // frets on a held string. 2 to 7 goes up and hammers on, 7 to 5 goes down and pulls off.
    rig.ctrl (KVCtrlMsg::NoteOn, 2, 2);
    auto msg = rig.ctrl (KVCtrlMsg::NoteOn, 2, 7);
    EXPECT_EQ (msg.type, KVCtrlMsg::NoteOn);
    EXPECT_EQ (msg.ext.groupId, 4) << "hammer-on on string 2";
    msg = rig.ctrl (KVCtrlMsg::NoteOn, 2, 5);
    EXPECT_EQ (msg.ext.groupId, 10) << "pull-off";
}

TEST (Placement, EditorLegatoSlideFarAwayGlides)
{
    CtrlRig rig;
    rig.noteOn (28);
    rig.ctrl (KVCtrlMsg::NoteOn, 2, 2);
    // Five frets is too far for one slide sample, so no note comes back and the string's glide
    // takes over. It starts at fret 3, one beyond the held fret 2.
    const auto msg = rig.ctrl (KVCtrlMsg::NoteOn, 2, 7);
    EXPECT_EQ (msg.type, KVCtrlMsg::Nothing) << "the glide plays the frets";
    auto& glide = rig.module->getStringGlide (2);
    EXPECT_TRUE (rig.isOnClockList (glide));
    EXPECT_EQ (KNGClockKit::getGlideCurrent (glide), 3);
    EXPECT_EQ (KNGClockKit::getGlideTarget (glide), 7);

    // Its note-off ends the glide.
    rig.ctrl (KVCtrlMsg::NoteOff, 2, 7);
    EXPECT_FALSE (glide.isOn());
    EXPECT_EQ (KNGClockKit::getGlideTarget (glide), -1);

    const auto near = rig.ctrl (KVCtrlMsg::NoteOn, 3, 4);
    // The slide from 4 to 5 takes its group from the string, 47 - 3 = 44, as the slides of the
    // chain do.
    rig.ctrl (KVCtrlMsg::NoteOn, 3, 5);   // one fret: a slide sample, no glide
    EXPECT_EQ (near.type, KVCtrlMsg::NoteOn);
    EXPECT_EQ (rig.state().heldNotes.back().groupId, 44);
}

TEST (Placement, ATargetPlayedAfterItsGlideStoppedShortEndsWithItsNoteOff)
{
    // A tab's shift slide from fret 11 to fret 14: the glide runs the frets
    // between, the next beat's sustain key stops it short of the target, and
    // the target is struck itself. The target's note-off ends the target.
    CtrlRig rig;
    rig.noteOn (28);
    rig.ctrl (KVCtrlMsg::NoteOn, 2, 11);
    rig.ctrl (KVCtrlMsg::NoteOn, 2, 14);
    auto& glide = rig.module->getStringGlide (2);
    ASSERT_TRUE (rig.isOnClockList (glide));
    ASSERT_EQ (KNGClockKit::getGlideTarget (glide), 14);
    // 64 frames are a short stretch, so the sustain key arrives while the glide is still on its
    // way to 14.
    rig.run (64);

    rig.noteOn (24);
    rig.noteOff (24);
    EXPECT_FALSE (glide.isOn());
    // With the glide stopped and sustain active, the target is struck as an ordinary note and must
    // be held as one.
    const auto on = rig.ctrl (KVCtrlMsg::NoteOn, 2, 14);
    ASSERT_EQ (on.type, KVCtrlMsg::NoteOn);
    // Looks the note up by its played position, since the sample's own string and fret may differ
    // from it.
    auto holds = [&rig] (int fret) {
        const auto& held = rig.state().heldNotes;
        return std::any_of (held.begin(), held.end(), [fret] (const KVCtrlExt& h) { return h.playedString == 2 && h.playedFret == fret; });
    };
    ASSERT_TRUE (holds (14));

    rig.ctrl (KVCtrlMsg::NoteOff, 2, 14);
    EXPECT_FALSE (holds (14)) << "the target rang on after its note-off";
    // No target may be left behind either, since -1 is how a glide shows that it has none.
    EXPECT_EQ (KNGClockKit::getGlideTarget (glide), -1);
}

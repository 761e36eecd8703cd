/*
 * Checks what keys and controllers do when they steer the instrument instead of playing a pitch:
 * switching articulation, forcing a string, making noises, setting parameters, restriking or
 * sliding out held notes, and driving learned parameters. The message for the key itself is the
 * return value of rig.noteOn or rig.noteOff, while messages sent on the side collect in
 * env->engine and parameter changes in env->parameterSets. Tests that count those entries call
 * env->clear() after their setup, so that only the step under test is counted.
 */
#include "CtrlRig.h"
#include "plugin/LocalPluginController.h"

#include <gtest/gtest.h>

TEST (KeySwitches, ArticulationKeys)
{
    struct Case { std::vector<int> held; int code; };
    // The two-key rows hold both keys at once. 24 with 26 gives the velocity-switched articulation
    // in either order.
    const Case cases[] = {
        { { 24 }, artSustain },
        { { 25 }, artNaturalHarmonic },
        { { 26 }, artPalmMute },
        { { 24, 26 }, artSustainOrMuteByVelocity },
        { { 26, 24 }, artSustainOrMuteByVelocity },
        { { 28 }, artLegatoSlide },
        { { 29 }, artHammerPull },
    };
    for (const auto& c : cases)
    {
        // The code outlives the key release, so each case needs a fresh rig or it would start from
        // the code of the case before.
        CtrlRig rig;
        for (int key : c.held)
            rig.noteOn (key);
        EXPECT_EQ (rig.playState().articulationCode, c.code) << "first key " << c.held.front();
        EXPECT_TRUE (rig.env->flagRaised (kgFlagArticulation));
        for (int key : c.held)
            rig.noteOff (key);
        EXPECT_EQ (rig.playState().articulationCode, c.code) << "releasing keeps the code";
    }
}

TEST (KeySwitches, LegatoModeKeepsTheArticulationBelowIt)
{
    CtrlRig rig;
    rig.noteOn (26);
    rig.noteOff (26);
    // Entering a legato mode stores the articulation that was active, here palm mute. Key 29 then
    // arrives while a legato code is current, so it must leave the stored value alone. The
    // velocity of the mode key is kept as well: 100 counts as high, 20 as low.
    rig.noteOn (28, 100);
    EXPECT_EQ (rig.state().savedArticulation, artPalmMute);
    EXPECT_TRUE (rig.state().legatoModeActive);
    EXPECT_TRUE (rig.state().velocityHigh);
    rig.noteOn (29, 20);
    EXPECT_EQ (rig.state().savedArticulation, artPalmMute) << "a legato code is not saved";
    EXPECT_FALSE (rig.state().velocityHigh);
}

TEST (KeySwitches, HarmonicKeyClearsTheForcedString)
{
    CtrlRig rig;
    // The forced string is the key minus 31, so 34 gives string 3. The value -1 means that no
    // string is forced.
    rig.noteOn (34);
    EXPECT_EQ (rig.playState().forcedString, 3);
    rig.noteOn (25);
    EXPECT_EQ (rig.playState().forcedString, -1);
    EXPECT_TRUE (rig.env->flagRaised (kgFlagForcedString));
}

TEST (FunctionKeys, NoiseGroups)
{
    // Each pair is a key and the sample group it must start. Key 89 is tested separately because
    // its group changes from press to press.
    const std::pair<int, int> cases[] = { { 90, 35 }, { 91, 19 }, { 92, 76 }, { 93, 74 }, { 94, 77 },
                                          { 95, 75 }, { 96, 78 }, { 101, 27 } };
    for (const auto& [key, group] : cases)
    {
        CtrlRig rig;
        const auto msg = rig.noteOn (key, 77);
        EXPECT_EQ (msg.type, KVCtrlMsg::NoteOn) << "key " << key;
        EXPECT_EQ (msg.ext.groupId, group) << "key " << key;
        EXPECT_EQ (msg.ext.note, 0);
        EXPECT_EQ (msg.ext.velocity, 77);
        EXPECT_FALSE (msg.ext.voiceOption) << "a noise rings out";
    }
}

TEST (FunctionKeys, ScratchAlternatesStartingWithGroup28)
{
    // The alternation lives in the rig's state, so all three presses must go to the same rig.
    CtrlRig rig;
    EXPECT_EQ (rig.noteOn (89).ext.groupId, 28);
    EXPECT_EQ (rig.noteOn (89).ext.groupId, 26);
    EXPECT_EQ (rig.noteOn (89).ext.groupId, 28);
}

TEST (FunctionKeys, SilentKeysCutEverythingFirst)
{
    for (int key : { 91, 92 })
    {
        CtrlRig rig;
        // A note has to be sounding, or the cut and the emptied heldNotes would prove nothing. The
        // noise itself is the return value of noteOn, which leaves ReleaseAllShort as the last
        // message in the engine log.
        rig.play (45);
        rig.env->clear();
        rig.noteOn (key);
        ASSERT_FALSE (rig.env->engine.empty());
        EXPECT_EQ (rig.env->engine.back().type, KVCtrlMsg::ReleaseAllShort) << "key " << key;
        EXPECT_TRUE (rig.state().heldNotes.empty());
    }
}

TEST (FunctionKeys, KeysWithoutASound)
{
    CtrlRig rig;
    EXPECT_EQ (rig.noteOn (102).type, KVCtrlMsg::Nothing);
    EXPECT_EQ (rig.noteOn (103).type, KVCtrlMsg::Nothing);
    for (int key = 89; key <= 96; ++key)
        EXPECT_EQ (rig.noteOff (key).type, KVCtrlMsg::Nothing) << "the noise of " << key << " rings out";

    // Key 101 is the exception among the noise keys: its release sends a note-off to group 27, the
    // group its note-on started.
    const auto off = rig.noteOff (101, 50);
    EXPECT_EQ (off.type, KVCtrlMsg::NoteOff);
    EXPECT_EQ (off.ext.groupId, 27);
    EXPECT_EQ (off.ext.note, 0);
}

TEST (ToggleKeys, SetTheirParameters)
{
    struct Case { int key; int velocity; int id; float value; };
    // The velocity picks the value. 64 on key 104 already gives the high one and 63 on key 99
    // still the low one, which for pidAutoLegato is 1 and not 0.
    const Case cases[] = {
        { 97, 100, pidStrumToggle, 1.0f }, { 97, 20, pidStrumToggle, 0.0f },
        { 99, 100, pidAutoLegato, 2.0f }, { 99, 63, pidAutoLegato, 1.0f },
        { 104, 64, pidOpenStringFirst, 1.0f }, { 105, 100, pidTabPlay, 1.0f }, { 106, 100, pidRiffPlay, 1.0f },
        { 107, 100, pidCapoLogic, 1.0f }, { 107, 10, pidCapoLogic, 0.0f },
    };
    for (const auto& c : cases)
    {
        CtrlRig rig;
        const auto msg = rig.noteOn (c.key, c.velocity);
        EXPECT_EQ (msg.type, KVCtrlMsg::Nothing);
        ASSERT_FALSE (rig.env->parameterSets.empty()) << "key " << c.key;
        EXPECT_EQ (rig.env->parameterSets.front().first, c.id) << "key " << c.key;
        EXPECT_FLOAT_EQ (rig.env->parameterSets.front().second, c.value) << "key " << c.key;
    }
}

TEST (RestrikeKeys, SoundTheHeldNotesAgainAndReleaseThem)
{
    CtrlRig rig;
    rig.play (45);
    rig.play (57);
    rig.env->clear();

    rig.noteOn (98, 111);
    ASSERT_EQ (rig.env->engine.size(), 2u);
    // The repeated notes take the velocity of the restrike key, 111, and not the one they were
    // first played with.
    for (const auto& msg : rig.env->engine)
    {
        EXPECT_EQ (msg.type, KVCtrlMsg::NoteOn);
        EXPECT_TRUE (msg.resolved);
        EXPECT_EQ (msg.ext.velocity, 111);
    }

    rig.env->clear();
    // Releasing the restrike key sends the note-offs but leaves both entries in retriggerNotes;
    // the next new note is what empties the list.
    rig.noteOff (98);
    ASSERT_EQ (rig.env->engine.size(), 2u);
    EXPECT_EQ (rig.env->engine[0].type, KVCtrlMsg::NoteOff);
    EXPECT_EQ (rig.state().retriggerNotes.size(), 2u) << "the list is kept";

    rig.env->clear();
    rig.noteOn (50);   // a new note releases the list
    EXPECT_TRUE (rig.state().retriggerNotes.empty());
}

TEST (RestrikeKeys, LastPushedNoteWhenNothingIsHeld)
{
    CtrlRig rig;
    rig.play (45);
    rig.noteOff (45);
    rig.env->clear();
    // With no key down there is no held note to repeat, so the last one pushed is used, though its
    // own key was released before.
    rig.noteOn (100, 90);
    ASSERT_EQ (rig.env->engine.size(), 1u);
    EXPECT_EQ (rig.env->engine[0].ext.note + rig.env->engine[0].ext.pitchShift, 45);
}

TEST (SlideOut, HeldNotesAboveFretTwoSlideOut)
{
    CtrlRig rig;
    rig.play (45);   // string 1 open
    rig.play (55);   // string 2 fret 5
    rig.env->clear();

    // Both strings are released, but only string 2 at fret 5 gets a slide. The open string lies at
    // fret 0 and has no room to slide down. The messages are sorted by type, so their order is not
    // part of the test.
    rig.noteOn (27, 70);
    int releases = 0;
    std::vector<KVCtrlMsg> slides;
    for (const auto& msg : rig.env->engine)
    {
        if (msg.type == KVCtrlMsg::ReleaseString)
            ++releases;
        if (msg.type == KVCtrlMsg::NoteOn)
            slides.push_back (msg);
    }
    EXPECT_EQ (releases, 2);
    ASSERT_EQ (slides.size(), 1u);
    EXPECT_EQ (slides[0].ext.groupId, 39);
    EXPECT_TRUE (slides[0].resolved);
    EXPECT_EQ (slides[0].ext.velocity, 70);
    EXPECT_EQ (slides[0].ext.note + slides[0].ext.pitchShift, 55);
    EXPECT_EQ (rig.state().heldNotes.size(), 1u);
    // With notes held, key 27 acts on them and leaves the articulation as it was.
    EXPECT_EQ (rig.playState().articulationCode, artSustain);
}

TEST (LearnedControls, PendingParameterBindsTheNextController)
{
    CtrlRig rig;
    rig.env->ranges[20] = { 1.0f, 1000.0f };
    rig.playState().learnPendingId = 20;

    rig.midi (0xB0, 6, 100);
    EXPECT_EQ (rig.playState().learnPendingId, 20) << "controller 6 never binds";
    rig.midi (0xB0, 99, 100);
    EXPECT_EQ (rig.playState().learnPendingId, 20) << "controllers 98..101 never bind";

    // The first usable controller message is spent on the binding. Rows for controllers start at
    // 4, so controller 7 lands in row 11, and the pending id returns to -1.
    rig.midi (0xB0, 7, 127);
    EXPECT_EQ (rig.playState().learnPendingId, -1);
    EXPECT_EQ (rig.playState().midiControllerMap[11], 20);
    EXPECT_TRUE (rig.env->parameterSets.empty()) << "binding changes nothing";

    // The same message now sets the parameter: 127 is the top of the controller's travel and gives
    // the top of the range set above, 1000.
    rig.midi (0xB0, 7, 127);
    ASSERT_EQ (rig.env->parameterSets.size(), 1u);
    EXPECT_FLOAT_EQ (rig.env->parameterSets[0].second, 1000.0f);
}

TEST (LearnedControls, RowsAndValues)
{
    CtrlRig rig;
    // Built directly on the module so that rowFor can be read for its row and its 0 to 1 value
    // without touching a parameter.
    KNGLearnedControls controls (*rig.module);
    auto rowOf = [&] (int status, int d1, int d2, float& value)
    {
        KVMidiEvent e;
        e.status = (uint8_t) status;
        e.data1 = (uint8_t) d1;
        e.data2 = (uint8_t) d2;
        return controls.rowFor (e, value);
    };

    float value = 0.0f;
    EXPECT_EQ (rowOf (0xE0, 0x7F, 0x7F, value), 3);
    EXPECT_FLOAT_EQ (value, 1.0f);
    // The second data byte holds the upper seven bits of the bend: 64 * 128 + 0 = 8192, out of a
    // maximum of 16383.
    EXPECT_EQ (rowOf (0xE0, 0, 64, value), 3);
    EXPECT_FLOAT_EQ (value, 8192.0f / 16383.0f);
    EXPECT_EQ (rowOf (0xD0, 127, 0, value), 2);
    // Controllers follow the four fixed rows for note-on, note-off, channel pressure and pitch
    // bend: 64 + 4 = 68, and 127 + 4 = 131.
    EXPECT_EQ (rowOf (0xB0, 64, 127, value), 68);
    EXPECT_EQ (rowOf (0xB0, 127, 127, value), 131);
    EXPECT_EQ (rowOf (0x90, 60, 100, value), 0);
    EXPECT_EQ (rowOf (0x80, 60, 100, value), 1);
    EXPECT_EQ (rowOf (0x90, 60, 0, value), KNGLearnedControls::noRow) << "velocity 0 drives nothing";
    EXPECT_EQ (rowOf (0x90, 102, 90, value), 0);
    EXPECT_EQ (rowOf (0x90, 85, 90, value), KNGLearnedControls::noRow);
    EXPECT_EQ (rowOf (0x90, 37, 90, value), KNGLearnedControls::noRow);
    EXPECT_EQ (rowOf (0xC0, 5, 0, value), KNGLearnedControls::noRow);

    // The same note-on gave row 0 above; only the strum parameter has changed.
    rig.set (pidStrumToggle, 1.0f);
    EXPECT_EQ (rowOf (0x90, 60, 100, value), KNGLearnedControls::noRow) << "strum mode keeps notes out";
}

TEST (LearnedControls, UnboundRowsChangeNothing)
{
    CtrlRig rig;
    rig.playState().midiControllerMap.fill (-1);   // the instance's default bindings out of the way
    rig.midi (0xE0, 0, 64);
    rig.midi (0xB0, 64, 127);
    EXPECT_TRUE (rig.env->parameterSets.empty());
}

TEST (LearnedControls, NoteVelocityOfATransposedKey)
{
    CtrlRig rig;
    // Row 0 is the note-on velocity. 84 still drives it, and the capo test below reaches 85, one
    // key too high.
    rig.playState().midiControllerMap[0] = 5;
    rig.noteOn (84, 127);   // plays, then drives row 0
    ASSERT_EQ (rig.env->parameterSets.size(), 1u);
    EXPECT_EQ (rig.env->parameterSets[0].first, 5);
    EXPECT_FLOAT_EQ (rig.env->parameterSets[0].second, 1.0f);

    rig.env->clear();
    rig.set (pidCapo, 2.0f);
    rig.noteOn (83, 127);   // 85 after the capo: outside the rows' key range
    EXPECT_TRUE (rig.env->parameterSets.empty());
}

// What a parameter change does to the engine: the control module, the
// strummer, the sequencer, the riffer, the tab player and the instrument,
// through a real processor whose audio thread is this test's thread.

#include "control/LocalCtrlModule.h"
#include "engine/KVInstrument.h"
#include "generators/KVUtility.h"
#include "plugin/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "support/TestFolders.h"
#include "tab/KVTabFileLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <thread>

namespace
{
/** A prepared processor that has rendered one block on this thread, so this
    thread is its audio thread and changes made here act at once. */
struct Engine
{
    // The order matters: a player refuses to start before the first prepare, and the block that
    // follows marks this thread as the audio thread.
    Engine()
    {
        fixture.prepare (44100.0);
        block();
    }

    // This and the accessors below return references into the fixture's processor, so they are
    // valid only as long as this Engine lives.
    KNGParameterList& list() { return fixture.processor->getParameterList(); }
    KNGLocalCtrlModule& module() { return fixture.processor->getCtrlModule(); }
    KVInstrument& instrument() { return fixture.processor->getInstrument(); }
    float get (int id) { return list().getParameter (id); }
    void set (int id, float value) { list().setParameter (id, value); }
    void block() { fixture.process (512); }

    /** A change as the host or the editor makes it: from another thread. */
    void setFromOtherThread (int id, float value)
    {
        std::thread other ([this, id, value] { list().setParameter (id, value); });
        // Joining at once means the change has been made when this returns, and that no other
        // thread touches the list while the test reads it.
        other.join();
    }

    ProcessorFixture fixture;
};
} // namespace

//==============================================================================
TEST (ParameterDispatch, SettingsReachTheObjectsThatUseThem)
{
    Engine e;
    auto& strummer = e.module().getStrummer();
    auto& sequencer = e.module().getSequencer();
    auto& riffer = e.module().getRiffer();
    auto& tab = e.module().getTabPlayer();
    auto& inst = e.instrument();

    // read is a function because it has to fetch the value after the change. It returns double so
    // that integer, floating and atomic members fit in one table.
    struct Case { int id; float value; std::function<double()> read; double expected; };
    // Not every value arrives as it was set. Id 31 loses its fraction, 7.6 becoming 7, while ids
    // 38, 40, 48 and 51 are translated: 3 gives 40, 5 gives 60, 4 gives 5 and 2 gives 10. Id 9
    // comes twice, to see the switch go on and off again.
    const Case cases[] = {
        { 26, 12.0f, [&] { return strummer.timeHumanize; }, 12 },
        { 27, 9.0f, [&] { return strummer.velocityHumanize; }, 9 },
        { 31, 7.6f, [&] { return sequencer.swing; }, 7 },
        { 35, 0.0f, [&] { return riffer.metronomeOn ? 1 : 0; }, 0 },
        { 36, 5.0f, [&] { return riffer.swing; }, 5 },
        { 37, 4.0f, [&] { return riffer.velocityHumanise; }, 4 },
        { 38, 3.0f, [&] { return riffer.velocityProportion; }, 40 },
        { 39, 90.0f, [&] { return riffer.insertVelocity; }, 90 },
        { 40, 5.0f, [&] { return riffer.durationProportion; }, 60 },
        { 47, 90.0f, [&] { return riffer.metronomeVelocity; }, 90 },
        { 48, 4.0f, [&] { return riffer.diceNoteCount; }, 5 },
        { 50, 2.0f, [&] { return riffer.diceStyle; }, 2 },
        { 51, 2.0f, [&] { return riffer.diceVelocityVariation; }, 10 },
        { 52, 0.0f, [&] { return riffer.diceRecord ? 1 : 0; }, 0 },
        { 54, 1.0f, [&] { return tab.loop.load() ? 1 : 0; }, 1 },
        { 55, 70.0f, [&] { return tab.velocityProportion.load(); }, 70 },
        { 56, 8.0f, [&] { return tab.velocityHumanise.load(); }, 8 },
        { 57, 20.0f, [&] { return tab.swing.load(); }, 20 },
        { 317, 2.0f, [&] { return inst.cycleMode; }, 2 },
        { 413, 432.0f, [&] { return inst.masterTune; }, 432 },
        { 9, 1.0f, [&] { return inst.doubling ? 1 : 0; }, 1 },
        { 9, 0.0f, [&] { return inst.doubling ? 1 : 0; }, 0 },
    };
    for (const auto& c : cases)
    {
        e.set (c.id, c.value);
        EXPECT_DOUBLE_EQ (c.read(), c.expected) << "id " << c.id;
    }
}

TEST (ParameterDispatch, ChangesFromAnotherThreadWaitForTheAudioThread)
{
    Engine e;
    auto& strummer = e.module().getStrummer();
    auto& sequencer = e.module().getSequencer();
    // Sets a known start, so that the 0 read after the other thread's change proves the change has
    // not reached the strummer.
    e.set (26, 0.0f);

    // The list splits such a change in two: the value is readable at once, but its effect on the
    // engine is queued for the audio thread.
    e.setFromOtherThread (26, 33.0f);
    e.setFromOtherThread (408, 1.0f);
    EXPECT_EQ (strummer.timeHumanize, 0) << "the strummer is the audio thread's";
    EXPECT_FALSE (sequencer.isOn());
    EXPECT_FLOAT_EQ (e.get (26), 33.0f) << "the value itself reads back at once";
    EXPECT_FLOAT_EQ (e.get (408), 1.0f);

    // Rendering a block is what carries out the queued changes, in this case both of them.
    e.block();
    EXPECT_EQ (strummer.timeHumanize, 33);
    EXPECT_FLOAT_EQ (e.get (26), 33.0f);
    EXPECT_TRUE (sequencer.isOn());
    EXPECT_FLOAT_EQ (e.get (408), 1.0f);

    // A value that drives nothing on the engine is stored at once.
    e.setFromOtherThread (2, 0.5f);
    EXPECT_FLOAT_EQ (e.get (2), 0.5f);
}

TEST (ParameterDispatch, BeforeTheFirstPrepareThePlayersStayOff)
{
    // Uses the bare fixture, since Engine would prepare the processor. The toggles read 0
    // afterwards, so a refused start is also written back to the parameter.
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    list.setParameter (408, 1.0f);
    list.setParameter (409, 1.0f);
    EXPECT_FLOAT_EQ (list.getParameter (408), 0.0f);
    EXPECT_FLOAT_EQ (list.getParameter (409), 0.0f);
    EXPECT_FALSE (fixture.processor->getCtrlModule().getSequencer().isOn());
    EXPECT_FALSE (fixture.processor->getCtrlModule().getRiffer().isOn());
}

//==============================================================================
TEST (PlayToggles, EachPlayerStopsTheOthers)
{
    Engine e;
    auto& sequencer = e.module().getSequencer();
    auto& riffer = e.module().getRiffer();
    // Switches strum mode off first, so that the 1 read below can only come from starting the
    // sequencer.
    e.set (18, 0.0f);

    e.set (408, 1.0f);
    EXPECT_TRUE (sequencer.isOn());
    EXPECT_FLOAT_EQ (e.get (18), 1.0f) << "the sequencer plays in strum mode";

    // Starting one player has to stop the other and also clear its toggle, or the editor would
    // show two players running. The next step checks the opposite direction.
    e.set (409, 1.0f);
    EXPECT_TRUE (riffer.isOn());
    EXPECT_FALSE (sequencer.isOn());
    EXPECT_FLOAT_EQ (e.get (408), 0.0f);
    EXPECT_FLOAT_EQ (e.get (409), 1.0f);

    e.set (408, 1.0f);
    EXPECT_TRUE (sequencer.isOn());
    EXPECT_FALSE (riffer.isOn());
    EXPECT_FLOAT_EQ (e.get (409), 0.0f);

    e.set (408, 0.0f);
    EXPECT_FALSE (sequencer.isOn());
    EXPECT_FLOAT_EQ (e.get (408), 0.0f);
}

TEST (PlayToggles, StoppingTheRiffRestoresPlayModeAndLegato)
{
    Engine e;
    // These two values are in force when the riff starts. Both are changed to 0 while it plays,
    // and stopping has to bring back 1 and 2, so the changes made during the riff are dropped.
    e.set (308, 1.0f);
    e.set (309, 2.0f);
    e.set (409, 1.0f);
    e.set (308, 0.0f);
    e.set (309, 0.0f);
    e.set (409, 0.0f);
    EXPECT_FLOAT_EQ (e.get (308), 1.0f);
    EXPECT_FLOAT_EQ (e.get (309), 2.0f);
}

TEST (PlayToggles, PatternChangeRestartsARunningSequencerOnTheNewPattern)
{
    Engine e;
    auto& sequencer = e.module().getSequencer();
    auto& list = e.list();

    e.set (406, 3.0f);
    // The sequencer points at the slot in the list itself, so the check compares addresses and not
    // contents.
    EXPECT_EQ (sequencer.pattern, &list.strumPatterns[3]);
    EXPECT_FALSE (sequencer.isOn()) << "a stopped sequencer only changes pattern";

    // The slot's published copy plays, not a copy made on the audio thread.
    list.strumPatterns[2].notes = { { 70, 90, 0, 1 }, { 71, 90, 2, 3 } };
    // Editing the notes of a slot does not by itself reach the player. The slot must be published
    // before the sequencer plays it, so this call has to come after the edit.
    list.publishPattern (2);
    e.set (408, 1.0f);
    // The sequencer is running on pattern 3 at this point, so this is a change during play. It
    // must end up still on, with its toggle still reading 1.
    e.set (406, 2.0f);
    EXPECT_EQ (sequencer.pattern, &list.strumPatterns[2]);
    ASSERT_NE (sequencer.playing, nullptr);
    EXPECT_EQ (sequencer.playing->notes.size(), 2u);
    // The notes being played belong to a separate object, so the slot can be edited without
    // changing what is sounding.
    EXPECT_NE (sequencer.playing.get(), &list.strumPatterns[2]);
    EXPECT_TRUE (sequencer.isOn());
    EXPECT_FLOAT_EQ (e.get (408), 1.0f);
}

TEST (PlayToggles, SequencerGridFollowsTheSyncToggle)
{
    Engine e;
    auto& sequencer = e.module().getSequencer();
    auto& pattern = e.list().strumPatterns[0];
    e.set (406, 0.0f);
    // Gives the pattern a grid of 5 and 3 that differs from the 1 and 1 set through the parameters
    // below, so the checks can tell which of the two is in use.
    pattern.timeSignature = 5;
    pattern.quantize = 3;
    pattern.bpm = 60;

    e.set (33, 1.0f);
    e.set (32, 1.0f);
    e.set (407, 0.0f);
    // With sync on the grid comes from parameters 33 and 32, and the step is 1.
    e.set (30, 1.0f);
    EXPECT_EQ (sequencer.timeSignature, 1);
    EXPECT_EQ (sequencer.quantize, 1);
    EXPECT_DOUBLE_EQ (sequencer.multiplier, KVSequencer::ticksPerStepFor (1, 1) / 960.0);
    EXPECT_DOUBLE_EQ (sequencer.step, 1.0) << "the host tempo";

    e.set (30, 0.0f);
    EXPECT_EQ (sequencer.timeSignature, 5) << "the pattern's own grid";
    EXPECT_EQ (sequencer.quantize, 3);
    // With sync off the step is the list's tempo over the pattern's 60: at a tempo of 120 it would
    // be 2, and double tempo below would halve it to 1.
    EXPECT_DOUBLE_EQ (sequencer.step, e.list().bpm / 60.0);

    e.set (407, 1.0f);
    EXPECT_DOUBLE_EQ (sequencer.step, e.list().bpm / 60.0 / 2.0) << "double tempo";
}

TEST (PlayToggles, TabPlayerNeedsASongAndAPlayableTrack)
{
    Engine e;
    auto& tab = e.module().getTabPlayer();
    // This part applies only when the processor starts without a song. The sequencer is started
    // first to show that a refused start of the tab player does not stop it.
    if (! tab.hasSong())
    {
        e.set (408, 1.0f);
        e.set (410, 1.0f);
        EXPECT_FLOAT_EQ (e.get (410), 0.0f) << "no song: the toggle reads off";
        EXPECT_TRUE (e.module().getSequencer().isOn()) << "and stops nothing";
        e.set (408, 0.0f);
    }

    const auto file = TestFolders::getTestDataDir().getChildFile ("guitarpro/Demo_v5.gp5");
    ASSERT_TRUE (tab.load (file.getFullPathName()));
    // Loading selects a track and writes its index to parameter 412. It is kept here because the
    // test returns to this track after the drum track has been refused.
    const int track = tab.currentTrackIndex;
    EXPECT_FLOAT_EQ (e.get (412), (float) track);

    // Beyond the song's tracks: the range ends at its last track.
    e.set (412, 15.0f);
    EXPECT_LT (tab.currentTrackIndex, (int) tab.song->tracks.size());
    EXPECT_FLOAT_EQ (e.get (412), (float) tab.currentTrackIndex);

    // A drum track is refused but stays chosen: Play then plays nothing,
    // rather than the track chosen before it.
    int drums = -1;
    // Ends at the first percussion track, since drums is then no longer negative.
    for (int i = 0; i < (int) tab.song->tracks.size() && drums < 0; ++i)
        if (tab.song->tracks[(size_t) i].percussion)
            drums = i;
    ASSERT_GE (drums, 0);
    // The parameter keeps the refused index and getRefusal gives the reason. Starting is what
    // fails, and toggle 410 goes back to 0.
    e.set (412, (float) drums);
    EXPECT_FLOAT_EQ (e.get (412), (float) drums);
    EXPECT_TRUE (tab.getRefusal().contains ("percussion")) << tab.getRefusal();
    e.set (410, 1.0f);
    EXPECT_FALSE (tab.isOn());
    EXPECT_FLOAT_EQ (e.get (410), 0.0f) << "a refused track: the toggle reads off";

    e.set (412, (float) track);
    // The riff is started first, so that the tab player can be seen to stop it.
    e.set (409, 1.0f);
    e.set (410, 1.0f);
    EXPECT_TRUE (tab.isOn());
    EXPECT_FLOAT_EQ (e.get (410), 1.0f);
    EXPECT_FLOAT_EQ (e.get (409), 0.0f);
    e.set (410, 0.0f);
    EXPECT_FALSE (tab.isOn());
}

TEST (PlayToggles, TheTrackParameterRangesOverTheLoadedSongsTracks)
{
    Engine e;
    auto& tab = e.module().getTabPlayer();
    const auto file = TestFolders::getTestDataDir().getChildFile ("guitarpro/Demo_v5.gp5");

    // A song of twenty tracks: every one can be chosen, the last ones too.
    auto big = KVTabFileLoader::readFile (file, false);
    ASSERT_NE (big, nullptr);
    // This is a copy on purpose. assign replaces the whole vector, so a reference to one of its
    // own tracks could not be used as the source.
    const auto guitar = big->tracks[(size_t) KVTabFileLoader::findPlayableTrack (*big)];
    big->tracks.assign (20, guitar);
    // The song is moved into the player, so big must not be used after this line.
    ASSERT_TRUE (tab.setSong (std::move (big)));
    // Twenty tracks are numbered 0 to 19, so the maximum is the track count less one.
    EXPECT_FLOAT_EQ (e.list().getParam (412)->maxValue, 19.0f) << "the range the editor shows";
    // Goes high into the range, to its very end and back down, checking both the parameter and the
    // player each time.
    for (int track : { 16, 19, 3 })
    {
        e.set (412, (float) track);
        EXPECT_FLOAT_EQ (e.get (412), (float) track);
        EXPECT_EQ (tab.currentTrackIndex, track);
    }

    // A smaller song narrows it again.
    ASSERT_TRUE (tab.load (file.getFullPathName()));
    EXPECT_FLOAT_EQ (e.list().getParam (412)->maxValue, (float) tab.song->tracks.size() - 1);
    // 19 was valid for the previous song. The value that reads back must be the track the player
    // really holds, not the number asked for.
    e.set (412, 19.0f);
    EXPECT_LT (tab.currentTrackIndex, (int) tab.song->tracks.size());
    EXPECT_FLOAT_EQ (e.get (412), (float) tab.currentTrackIndex);
}

//==============================================================================
TEST (PlayingOptions, CapoWindowFollowsCapoAndCapoLogic)
{
    Engine e;
    auto& play = e.list().playState;
    auto& window = e.module().state().window;

    // Starts from capo logic 0, no capo and the window at fret 0, so that the following steps do
    // not depend on the defaults.
    e.set (320, 0.0f);
    e.set (15, 0.0f);
    e.list().applyCapoPosition (0);
    e.set (15, 3.0f);
    EXPECT_EQ (play.capoPosition, 3);
    // The lowest playable note is the fret plus the first open string: with that string at 40,
    // capo 3 gives 43.
    EXPECT_EQ (window.lowestPlayable, 3 + e.module().getOpenStrings()[0]);

    e.set (15, 0.0f);
    e.list().applyCapoPosition (10);
    e.set (15, 5.0f);
    EXPECT_EQ (play.capoPosition, 10) << "capo logic 0 stops the window at fret 10";

    e.set (15, 0.0f);
    // Writes the position directly, past the parameters, to place the window beyond fret 10.
    // Changing the capo logic must pull it back to 10, from 12 here and from 15 in the other
    // direction below.
    play.capoPosition = 12;
    e.set (320, 1.0f);
    EXPECT_EQ (play.capoPosition, 10);
    EXPECT_EQ (e.list().capoLogic, 1);

    play.capoPosition = 15;
    e.set (320, 0.0f);
    EXPECT_EQ (play.capoPosition, 10);
}

TEST (PlayingOptions, StringTunersLowerTheOpenStrings)
{
    Engine e;
    e.set (300, -2.0f);
    e.set (305, -1.0f);
    // Index 0 is string 6 and index 5 is string 1, the same order as ids 300 to 305. Two semitones
    // down from 40 is 38, and one down from 64 is 63.
    EXPECT_EQ (e.module().getOpenStrings()[0], 38);
    EXPECT_EQ (e.module().getOpenStrings()[5], 63);
}

TEST (EngineSettings, VelocitySensitivityShapesTheCurve)
{
    Engine e;
    auto& curve = e.instrument().velocityCurve;
    e.set (415, 25.0f);
    EXPECT_FLOAT_EQ (e.get (415), 25.0f);
    // Velocity 0 stays silent at any sensitivity and does not follow the curve. From velocity 1
    // on, sensitivity 25 gives 0.75 + 0.25 * v / 127, about 0.752 at 1 and exactly full at 127. At
    // 100 the curve is simply v / 127, about 0.504 at 64.
    EXPECT_FLOAT_EQ (curve[0], 0.0f);
    EXPECT_NEAR (curve[1], 0.75f + 0.25f / 127.0f, 1e-6f);
    EXPECT_NEAR (curve[127], 1.0f, 1e-6f);

    e.set (415, 100.0f);
    EXPECT_NEAR (curve[64], 64.0f / 127.0f, 1e-6f);
}

TEST (EngineSettings, MaxVoicesAndDoublingInSilence)
{
    Engine e;
    // Doubling has to be off first so that switching it on is a real change. The switch raises the
    // voice limit from 64 to 128 and writes it back to parameter 414.
    e.set (9, 0.0f);
    e.set (414, 64.0f);
    EXPECT_EQ (e.instrument().maxVoices, 64);
    e.set (9, 1.0f);
    EXPECT_FLOAT_EQ (e.get (414), 128.0f) << "doubling switched on in silence takes every voice";
    EXPECT_EQ (e.instrument().maxVoices, 128);
}

TEST (MainPage, PitchBendUsesTheBendRange)
{
    Engine e;
    // Centres the wheel before the range is set, so the move to 1 is made with the new range.
    e.set (16, 0.0f);
    e.set (311, 2.0f);
    e.set (16, 1.0f);
    // The table has 100 entries per semitone with no bend at 2400. Two semitones up is 2400 + 200
    // = 2600, and twelve down is 2400 - 1200 = 1200, an octave lower with a factor of 0.5.
    EXPECT_FLOAT_EQ (e.instrument().bendFactor, KVUtility::PowerOf2_[2600]);
    e.set (311, 12.0f);
    e.set (16, -1.0f);
    EXPECT_FLOAT_EQ (e.instrument().bendFactor, KVUtility::PowerOf2_[1200]);
    EXPECT_NEAR (e.instrument().bendFactor, 0.5f, 1e-4f);
}

TEST (MainPage, StrumToggleLeavesARunningRiffAlone)
{
    Engine e;
    e.set (409, 1.0f);
    ASSERT_TRUE (e.module().getRiffer().isOn());
    // Switches both ways, since either direction could reset the module and stop the riff.
    e.set (18, 1.0f);
    e.set (18, 0.0f);
    EXPECT_TRUE (e.module().getRiffer().isOn()) << "no reset while the riff plays";
}

TEST (PlayToggles, APatternThatPlaysAPatternKeyRestartsItselfSafely)
{
    // Pattern 0's only note is key 63, the key of pattern 2, whose note is
    // key 60, the key of pattern 0: every hit restarts the sequencer from
    // inside its own tick.
    Engine e;
    auto& list = e.list();
    auto& sequencer = e.module().getSequencer();
    list.strumPatterns[0].notes = { { 63, 100, 1, 1 } };
    list.strumPatterns[2].notes = { { 60, 100, 1, 1 } };
    // Both slots were edited, so both must be published, or the second pattern would not bring the
    // sequencer back to the first.
    list.publishPattern (0);
    list.publishPattern (2);
    e.set (18, 1.0f);
    e.set (406, 0.0f);
    e.set (408, 1.0f);

    bool switched = false;
    // 200 blocks of 512 samples at 44100 Hz are about 2.3 seconds of playing.
    for (int i = 0; i < 200; ++i)
    {
        e.block();
        // Remembers that pattern 2 was selected at some time, since the two patterns keep handing
        // over to each other and the last block may end on either.
        switched = switched || e.get (406) == 2.0f;
    }
    EXPECT_TRUE (switched) << "the pattern's note played its pattern key";

    const auto& clocks = e.instrument().clocks;
    EXPECT_TRUE (sequencer.isOn());
    // The restarts happen inside the sequencer's own tick, so it must still be registered as a
    // clock exactly once: neither lost nor added a second time.
    EXPECT_EQ (std::count (clocks.begin(), clocks.end(), (KVClock*) &sequencer), 1);
    EXPECT_FLOAT_EQ (e.get (408), 1.0f);
}

TEST (PlayToggles, SyncTogglesSetThePlayersTempoRatio)
{
    Engine e;
    auto& riffer = e.module().getRiffer();
    auto& tab = e.module().getTabPlayer();
    const double bpm = e.list().bpm;

    // The tempo is written before id 41 is set, because the ratio is worked out from it: with a
    // host tempo of 120 the step is 120 / 60 = 2.
    e.list().currentRiff.tempo = 60;
    e.set (41, 0.0f);
    EXPECT_DOUBLE_EQ (riffer.step, bpm / 60.0) << "the riff's own tempo";
    e.set (41, 1.0f);
    EXPECT_DOUBLE_EQ (riffer.step, 1.0) << "the host tempo";

    e.set (53, 0.0f);
    // Repeats the player's fallback: without a song, or with a tempo that is not above 0, the
    // ratio is taken against 120.
    const double songTempo = tab.hasSong() && tab.song->tempo > 0 ? tab.song->tempo : 120.0;
    EXPECT_DOUBLE_EQ (tab.step, bpm / songTempo);
    EXPECT_DOUBLE_EQ (tab.hitIndex, 1.0);

    // Id 53 was switched off above, so the 1 read next shows that id 411 turned it on, and the
    // step of 1 that the ratio followed.
    e.set (411, 1.0f);
    EXPECT_FLOAT_EQ (e.get (53), 1.0f) << "following the host position follows its tempo";
    EXPECT_DOUBLE_EQ (tab.step, 1.0);
}

TEST (ParameterDispatch, LearnedControllersMoveOverTheParametersRange)
{
    Engine e;
    auto& env = e.module().env();
    // Controllers send 0..1, and the result spans the parameter's declared range: 16 runs over
    // -1..1 and 413 ends at 450.
    EXPECT_FLOAT_EQ (env.convertFromNormValue (16, 0.0f), -1.0f);
    EXPECT_FLOAT_EQ (env.convertFromNormValue (16, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (env.convertFromNormValue (413, 1.0f), 450.0f);
}

TEST (ParameterDispatch, AStateLoadedOnAnotherThreadStartsNoPlayer)
{
    Engine e;
    // The state is saved with the play toggle on, then the sequencer is stopped. If loading
    // treated the saved toggle like a user's press, the sequencer would start again.
    e.set (408, 1.0f);
    auto state = e.list().saveState();
    ASSERT_NE (state, nullptr);
    e.set (408, 0.0f);

    std::thread loader ([&e, &state] { e.list().loadState (state.get()); });
    loader.join();
    e.fixture.processor->waitForLoadingThread();   // blocks are skipped while the database loads
    e.block();
    EXPECT_FALSE (e.module().getSequencer().isOn()) << "the queued change keeps its loading flag";
    EXPECT_FLOAT_EQ (e.get (408), 0.0f);
}

namespace
{
/** Runs a few blocks so that a started player moves on. */
void runBlocks (Engine& e, int count)
{
    for (int i = 0; i < count; ++i)
        e.block();
}
} // namespace

TEST (ParameterDispatch, LoadingWhilePlayersRunStopsOrRestartsThem)
{
    // A state (or an instrument preset) stops the riff player and does not start it again.
    {
        Engine e;
        e.set (409, 1.0f);
        auto state = e.list().saveState();   // saved while the riff plays
        runBlocks (e, 4);
        ASSERT_TRUE (e.module().getRiffer().isOn());
        std::thread loader ([&] { e.list().loadState (state.get()); });
        loader.join();
        e.fixture.processor->waitForLoadingThread();
        e.block();
        EXPECT_FALSE (e.module().getRiffer().isOn());
        EXPECT_FLOAT_EQ (e.get (409), 0.0f);
    }

    // A pattern file loaded while the sequencer plays restarts it with the new pattern;
    // a riff file loaded while the riff plays restarts the riff.
    const auto folder = TestFolders::getRoot().getChildFile ("loads");
    folder.createDirectory();
    // The file's base name has to match the name given to the pattern below, since folder and name
    // are all the loader is told.
    folder.getChildFile ("Four.strumseq").replaceWithText (
        "<Pattern Author=\"me\" Category=\"Rock\" Time-Signature=\"4/4\" Quantize=\"1/8\" BPM=\"120\">"
        "<Note Note=\"60\" Velocity=\"100\" Begin=\"1\" End=\"2\"/></Pattern>");
    struct Case
    {
        const char* what;
        int playId;
        // Both players are handled through KVClock, which offers the isOn and hitIndex used below.
        // The lambdas state the reference as return type, because otherwise they would return a
        // copy.
        std::function<KVClock& (Engine&)> player;
        std::function<bool (Engine&)> load;   // from the loading thread
    };
    const Case cases[] = {
        { "pattern file", 408, [] (Engine& e) -> KVClock& { return e.module().getSequencer(); },
          [&] (Engine& e)
          {
              KVSEQPattern pattern;
              pattern.folder = folder.getFullPathName();
              pattern.name = "Four";
              return e.list().loadPattern (pattern);
          } },
        { "riff file", 409, [] (Engine& e) -> KVClock& { return e.module().getRiffer(); },
          [&] (Engine& e)
          {
              auto riff = e.list().getRiffData();
              riff.folder = folder.getFullPathName();
              riff.name = "Mine";
              if (! KVRiffFile::save (riff))
                  return false;
              // A new object with only folder and name, so the riff's contents must come from the
              // file just saved and not from the data in memory.
              KVRiff toLoad;
              toLoad.folder = riff.folder;
              toLoad.name = riff.name;
              return e.list().loadRiff (toLoad);
          } },
    };
    for (const auto& c : cases)
    {
        // Each case has its own Engine, so a player left running by one cannot affect the next.
        Engine e;
        e.set (c.playId, 1.0f);
        runBlocks (e, 40);
        auto& player = c.player (e);
        // The position has to be past 1 before the load, otherwise a lower value afterwards would
        // not prove a restart. 40 blocks of 512 samples are about 0.46 seconds.
        const double before = player.hitIndex;
        ASSERT_GT (before, 1.0) << c.what;
        // The lambda captures e and c by reference, which is fine because the thread is joined
        // before either goes away. The block after it carries out the restart on the audio thread.
        std::thread loader ([&] { EXPECT_TRUE (c.load (e)) << c.what; });
        loader.join();
        e.block();
        EXPECT_TRUE (player.isOn()) << c.what;
        EXPECT_LT (player.hitIndex, before) << c.what << ": the player started over";
    }
}

TEST (ParameterDispatch, TheSequencerStartsOnTheSelectedChordsKey)
{
    // Nothing is prepared or rendered here, so the key is already in place once the processor is
    // built. The comparison is with the whole list, so a second key would fail as well.
    ProcessorFixture fixture;
    const auto notes = fixture.processor->getCtrlModule().getSequencer().keySwitchNotes.toVector();
    EXPECT_EQ (notes, std::vector<int32_t> { 36 }) << "chord slot 1's key";
}

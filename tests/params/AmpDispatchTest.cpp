// The amplifier cases of the parameter list: the rack switch, the head
// choice, the head knobs, the cabinet and channel controls, and the mixer's
// solos and mutes.

#include "amp/heads/KVGuitarAmpModels.h"
#include "params/LocalParameters.h"

#include <gtest/gtest.h>

namespace
{
// A parameter list joined to a real rack, with no processor behind them. The rack must be declared
// after the list: it takes the list's address and registers itself there, and members are
// destroyed in reverse order, so it can still sign off from a living list.
struct AmpList
{
    KNGParameterList list { nullptr, nullptr, nullptr };
    KVGuitarAmpModule rack { nullptr, &list };

    AmpList()
    {
        // The mixer's defaults arrive before the list is prepared, as at start-up.
        for (int id = 426; id <= 435; ++id)
            list.setParameter (id, KVParamSpec::table[(size_t) id].defaultValue);
        list.prepareState = 1;
    }
    // Switches are stored as floats; a value above 0.5 reads as on.
    bool param (int id) const { return list.getParameter (id) > 0.5f; }
    // Mutes 431 to 434 and solos 426 to 429 stand in the order of rack channels 0 to 3, so the
    // vectors can be compared by position: solo 427 belongs to channel 1. Ids 430 and 435 act on
    // the whole mixer instead.
    std::vector<bool> mutes() const { return { param (431), param (432), param (433), param (434) }; }
    std::vector<bool> solos() const { return { param (426), param (427), param (428), param (429) }; }
    std::vector<bool> channelsOn()
    {
        std::vector<bool> on;
        for (int c = 0; c < KVAmpModule::numChannels; ++c)
            on.push_back (rack.getChannel (c).isOn());
        return on;
    }
    void set (int id, float v) { list.setParameter (id, v); }
};
} // namespace

// The rack enters itself as list.ampRack when made and must clear it when destroyed; a pointer
// left behind would send the later change of 206 to a dead object.
TEST (AmpDispatch, RackRegistersWithTheListAndLeavesIt)
{
    KNGParameterList list (nullptr, nullptr, nullptr);
    {
        KVGuitarAmpModule rack (nullptr, &list);
        EXPECT_EQ (list.ampRack, &rack);
    }
    EXPECT_EQ (list.ampRack, nullptr);
    list.setParameter (206, 3.0f);   // no rack: stored only
    EXPECT_EQ (list.getParameter (206), 3.0f);
}

TEST (AmpDispatch, SwitchAndHeadChoiceReachTheRack)
{
    AmpList a;
    a.set (205, 1.0f);
    EXPECT_TRUE (a.rack.isEnabled());
    // The head index is the parameter value itself. Going from 5 back to 0 covers the way down as
    // well.
    const std::pair<float, int> heads[] = { { 3.0f, 3 }, { 5.0f, 5 }, { 0.0f, 0 }, { 4.0f, 4 } };
    for (const auto& [value, index] : heads)
    {
        a.set (206, value);
        EXPECT_EQ (a.rack.getAmpType(), index) << value;
        EXPECT_EQ (a.rack.getHeads().getActiveIndex(), index) << value;
    }
    // selectHead holds its argument to the range 0 to 5, so 9 gives 5 and -3 gives 0.
    a.rack.selectHead (9);
    EXPECT_EQ (a.rack.getAmpType(), 5);
    a.rack.selectHead (-3);
    EXPECT_EQ (a.rack.getAmpType(), 0);
}

// The double head's triode tables are tens of megabytes: a rack reads them
// the first time the head is chosen, not when it is made.
TEST (AmpDispatch, TheDoubleHeadsTablesAreReadWhenItIsFirstChosen)
{
    AmpList a;
    auto& head = a.rack.getModels().ampDouble;
    for (float other : { 0.0f, 3.0f, 4.0f })
    {
        a.set (206, other);
        EXPECT_FALSE (head.areTablesWanted()) << other;
    }
    a.set (206, 5.0f);
    // Asserted rather than expected: the waits below would say nothing about tables that were not
    // asked for.
    ASSERT_TRUE (head.areTablesWanted());
    head.prepareChannels();   // the processor's preparation builds the rack's head: its tables start with it
    EXPECT_TRUE (head.getTables().waitForAll (20000));
    head.setSampleRate (48000.0f);   // later builds read or reuse them too
    EXPECT_TRUE (head.getTables().waitForAll (20000));
    a.set (206, 0.0f);
    a.set (206, 5.0f);   // chosen again: nothing more to start
    EXPECT_TRUE (head.areTablesWanted());
}

TEST (AmpDispatch, HeadKnobsReachTheirControls)
{
    AmpList a;
    auto& m = a.rack.getModels();
    // The knob order differs from head to head, so no single offset leads from id to control: the
    // Twin runs volume, treble, middle, bass, the JCM800 presence, bass, middle, treble.
    const std::pair<int, const SingleValueControl*> knobs[] = {
        { 207, &m.amp57D.tone }, { 208, &m.amp57D.gain }, { 209, &m.amp57D.master },
        { 211, &m.ampTwin.volume }, { 212, &m.ampTwin.treble }, { 213, &m.ampTwin.middle },
        { 214, &m.ampTwin.bass }, { 218, &m.ampTwin.master },
        { 221, &m.ampJC120.volume }, { 222, &m.ampJC120.treble }, { 223, &m.ampJC120.middle },
        { 224, &m.ampJC120.bass }, { 225, &m.ampJC120.master },
        { 230, &m.ampJCM800.presence }, { 231, &m.ampJCM800.bass }, { 232, &m.ampJCM800.middle },
        { 233, &m.ampJCM800.treble }, { 234, &m.ampJCM800.master }, { 235, &m.ampJCM800.volume },
    };
    for (const auto& [id, knob] : knobs)
    {
        // The parameter's maximum is sent, so a control with a narrower range than its parameter
        // would clamp it and fail.
        const float value = KVParamSpec::table[(size_t) id].maxValue;
        a.set (id, value);
        EXPECT_FLOAT_EQ (knob->getValue(), value) << id;
    }
}

TEST (AmpDispatch, TripleHeadParametersReachTheirChannels)
{
    using GAMP_MESATRIPLE::Knob;
    AmpList a;
    auto& head = a.rack.getModels().ampTriple;
    // Knob ids run per channel from channel 3 down.
    const struct { int id, channel; Knob knob; } knobs[] = {
        { 238, 2, Knob::presence }, { 240, 2, Knob::gain }, { 247, 2, Knob::bass }, { 248, 2, Knob::middle }, { 249, 2, Knob::treble },
        { 241, 1, Knob::presence }, { 243, 1, Knob::gain }, { 250, 1, Knob::bass }, { 251, 1, Knob::middle }, { 252, 1, Knob::treble },
        { 244, 0, Knob::presence }, { 246, 0, Knob::gain }, { 253, 0, Knob::bass }, { 254, 0, Knob::middle }, { 255, 0, Knob::treble },
    };
    for (const auto& k : knobs)
    {
        a.set (k.id, 8.5f);
        auto& ch = head.getChannelNode (k.channel);
        // A channel has one chain of knobs per mode, and a knob parameter must reach them all, the
        // idle ones included. Otherwise a change of mode would bring back an older setting.
        for (int m = 0; m < ch.getNumModes(); ++m)
            EXPECT_FLOAT_EQ (ch.chain (m).knob (k.knob).getValue(), 8.5f) << k.id << " mode " << m;
    }
    // The master belongs to the channel, not to its mode chains, so there is one value per channel
    // to look at.
    const std::pair<int, int> masters[] = { { 239, 2 }, { 242, 1 }, { 245, 0 } };
    for (auto [id, channel] : masters)
    {
        a.set (id, 10.0f);
        EXPECT_FLOAT_EQ (head.getChannelNode (channel).master.getValue(), 10.0f) << id;
    }

    // Ids 256, 257 and 258 run from channel index 2 down to 0, like the knob ids. Channel 2 is
    // sent both 0 and 2, to show that its mode also changes while in use.
    const struct { int id; float value; int channel, mode; } modes[] = {
        { 258, 0.0f, 0, 0 }, { 257, 1.0f, 1, 1 }, { 256, 0.0f, 2, 0 }, { 256, 2.0f, 2, 2 },
    };
    // The mode number and the active node are separate pieces of state and must move together.
    for (const auto& m : modes)
    {
        a.set (m.id, m.value);
        EXPECT_EQ (head.getChannelNode (m.channel).getMode(), m.mode) << m.id;
        EXPECT_EQ (head.getChannelNode (m.channel).getNodes().getActiveIndex(), m.mode) << m.id;
    }
    // Out-of-range values (a state file may carry any number) are held to the channel's modes.
    EXPECT_NO_THROW (head.setParam (KVGuitarAmpTriple::ch1Mode, 5.0f));
    // The highest mode of channel 0 is 1, so 5 is held to 1 instead of indexing past its modes.
    EXPECT_EQ (head.getChannelNode (0).getMode(), 1);

    a.set (237, 0.0f);
    EXPECT_EQ (head.getChannel(), 0);
    // The channel choice is held as well: 7 gives 2, the last channel.
    a.set (237, 7.0f);
    EXPECT_EQ (head.getChannel(), 2);
}

TEST (AmpDispatch, TheJCM800PostEQFollowsItsSwitchWhicheverHeadPlays)
{
    AmpList a;
    auto& m = a.rack.getModels();
    a.set (206, 4.0f);
    // The board's state is read, not assumed, and the switch is first sent the opposite value.
    // With the pedal off, 1 turns the post EQ on and -1 turns it off again, while the board must
    // not move, because head 4 is playing and not the JCM800.
    const bool pedal = a.rack.getPedalModule().isEnabled();
    EXPECT_FALSE (m.ampJCM800.postEQ.isEnabled());
    a.set (236, pedal ? -1.0f : 1.0f);
    EXPECT_EQ (m.ampJCM800.postEQ.isEnabled(), ! pedal);
    EXPECT_EQ (a.rack.getPedalModule().isEnabled(), pedal) << "the pedal follows the switch only under the JCM800";
    a.set (236, pedal ? 1.0f : -1.0f);
    EXPECT_EQ (m.ampJCM800.postEQ.isEnabled(), pedal);
}

TEST (AmpDispatch, HeadSwitchesReachTheirHeads)
{
    AmpList a;
    auto& m = a.rack.getModels();
    a.set (215, 1.0f);
    EXPECT_TRUE (m.ampTwin.isBright());
    a.set (220, 1.0f);
    EXPECT_TRUE (m.ampJC120.isBright());
    // One parameter works the distortion switch as well: 0.05 still counts as off, 0.1 as on.
    a.set (226, 0.05f);
    EXPECT_FALSE (m.ampJC120.distortionSwitch.isEnabled());
    a.set (226, 0.1f);
    EXPECT_TRUE (m.ampJC120.distortionSwitch.isEnabled());
    // The chorus rate has a floor, so 0 gives 0.001 and not a standing modulator.
    a.set (227, 0.0f);
    EXPECT_NEAR (m.ampJC120.chorus.getModFrequency(), 0.001f, 1.0e-7f);
    // The depth arrives scaled, 4 becoming 0.12, hence a comparison with a tolerance.
    a.set (228, 4.0f);
    EXPECT_NEAR (m.ampJC120.chorus.getModDepth(), 0.12f, 1.0e-6f);
    a.set (229, 1.0f);
    EXPECT_TRUE (m.ampJC120.chorusSwitch.isEnabled());
}

TEST (AmpDispatch, EachHeadBringsItsPedal)
{
    AmpList a;
    auto& board = a.rack.getPedalModule();
    // Moved off its preset value first, so that the 10 found below must have been written by the
    // change of head.
    a.set (451, 3.0f);
    a.set (206, 3.0f);
    EXPECT_EQ (board.getPedalType(), 2);
    EXPECT_EQ (a.list.getParameter (450), 5.0f);
    EXPECT_EQ (a.list.getParameter (451), 10.0f);
    EXPECT_EQ (a.list.getParameter (452), 7.5f);
    EXPECT_FLOAT_EQ (board.ts808.drive.getValue(), 10.0f);
    // Under head 3 the board follows that head's own switch, 236.
    EXPECT_EQ (board.isEnabled(), a.param (236));

    // The same proof for head 0: 448 is moved to 2 and must be back at 5 once the head brings its
    // pedal.
    a.set (448, 2.0f);
    a.set (206, 0.0f);
    EXPECT_EQ (board.getPedalType(), 0);
    EXPECT_EQ (a.list.getParameter (448), 5.0f);
    EXPECT_EQ (a.list.getParameter (449), 5.0f);

    // Switch 210 belongs to head 0, which is playing, so it works the board.
    a.set (210, 1.0f);
    EXPECT_TRUE (board.isEnabled());
    a.set (206, 2.0f);   // the clean head: board off, the pedal stays
    EXPECT_FALSE (board.isEnabled());
    EXPECT_EQ (board.getPedalType(), 0);
    EXPECT_FALSE (a.param (438));
    // 210 still holds 1, so it goes to 0 first; the second call is then a real change to on, which
    // must not wake the board under head 2.
    a.set (210, 0.0f);   // another head's switch changes nothing now
    a.set (210, 1.0f);
    EXPECT_FALSE (board.isEnabled());
}

TEST (AmpDispatch, TwinPreDriveRescalesOntoTheChamp)
{
    AmpList a;
    auto& champ = a.rack.getPedalModule().champ;
    // The bottom of the knob's travel, 1, lands on 0, and both the champ's drive and parameter 445
    // show the rescaled value. The top, 10, stays 10, as the level shows next.
    a.set (216, 1.0f);
    EXPECT_FLOAT_EQ (champ.drive.getValue(), 0.0f);
    EXPECT_FLOAT_EQ (a.list.getParameter (445), 0.0f);
    a.set (217, 10.0f);
    EXPECT_FLOAT_EQ (champ.level.getValue(), 10.0f);
    // From here the control and its parameter differ: the drive takes the unscaled 1 while 445
    // keeps 0.
    a.set (206, 1.0f);   // choosing the head hands the raw value over
    EXPECT_FLOAT_EQ (champ.drive.getValue(), 1.0f);
    EXPECT_FLOAT_EQ (a.list.getParameter (445), 0.0f);
    EXPECT_EQ (a.rack.getPedalModule().getPedalType(), 1);
}

TEST (AmpDispatch, ThreeChannelHeadsChooseThePedalByChannelAndMode)
{
    {
        AmpList a;   // triple, channel 3 in mode 2: no pedal, the type kept
        auto& board = a.rack.getPedalModule();
        a.set (442, 3.0f);
        // Channel and mode are stored before the head is chosen, so choosing it must read them
        // both. The next block goes the other way round: the head plays already and the pedal has
        // to follow each later change.
        a.set (237, 2.0f);
        a.set (256, 2.0f);
        a.set (206, 4.0f);
        EXPECT_FALSE (board.isEnabled());
        EXPECT_FALSE (a.param (441));
        EXPECT_EQ (a.list.getParameter (442), 3.0f);
    }
    {
        AmpList a;   // triple, channel 2 in mode 0: the HM2 preset
        auto& board = a.rack.getPedalModule();
        a.set (206, 4.0f);
        a.set (237, 1.0f);
        a.set (257, 0.0f);
        EXPECT_TRUE (board.isEnabled());
        EXPECT_EQ (board.getPedalType(), 3);
        // The preset writes its knobs, 453 and 454, the switch 441 and the type 442, so the
        // parameters agree with what the board plays.
        EXPECT_EQ (a.list.getParameter (453), 10.0f);
        EXPECT_EQ (a.list.getParameter (454), 5.0f);
        EXPECT_TRUE (a.param (441));
        EXPECT_EQ (a.list.getParameter (442), 3.0f);
        EXPECT_FLOAT_EQ (board.bossHm2.dist.getValue(), 10.0f);
    }
    {
        AmpList a;   // double, channel 1: mode 1 no pedal, mode 0 the ts808 at level 5
        auto& board = a.rack.getPedalModule();
        a.set (206, 5.0f);
        a.set (259, 0.0f);
        // For the double head 259 picks the channel and 280 sets the mode of its first one. Mode 1
        // comes first, so that the return to mode 0 must switch the board on again.
        a.set (280, 1.0f);
        EXPECT_FALSE (board.isEnabled());
        EXPECT_FALSE (a.param (443));
        a.set (280, 0.0f);
        EXPECT_TRUE (board.isEnabled());
        EXPECT_EQ (board.getPedalType(), 2);
        // The preset depends on the head: the same ts808 gets 7.5 here when head 3 brings it.
        EXPECT_EQ (a.list.getParameter (452), 5.0f);
        EXPECT_EQ (a.list.getParameter (444), 2.0f);
    }
}

TEST (AmpDispatch, CabinetAndChannelControls)
{
    AmpList a;
    // A response index is cabinet * 8 + microphone: cabinet 3 with microphones 1 and 5 gives 25
    // and 29. The cabinet parameter is shared by both mic channels, the microphone is not.
    a.set (283, 3.0f);
    a.set (281, 1.0f);
    a.set (282, 5.0f);
    EXPECT_EQ (a.rack.getMicCab (0).getCabinet().getCurrentIndex(), 25);
    EXPECT_EQ (a.rack.getMicCab (1).getCabinet().getCurrentIndex(), 29);
    EXPECT_FLOAT_EQ (a.rack.getMicCab (0).getLevelTarget(),
                     dbToGain (a.rack.getMicCab (0).getCabinet().getCurrentLevelDb()));

    a.set (284, -40.0f);
    a.set (285, 30.0f);
    a.set (286, 100.0f);
    a.set (288, -100.0f);
    EXPECT_FLOAT_EQ (a.rack.getMicCab (0).getPan(), -40.0f);
    EXPECT_FLOAT_EQ (a.rack.getMicCab (1).getPan(), 30.0f);
    EXPECT_FLOAT_EQ (a.rack.getRoom().getPan(), 100.0f);
    EXPECT_FLOAT_EQ (a.rack.getPan(), -100.0f);

    for (int c = 0; c < 4; ++c)
    {
        // A different value per channel, 0.25 up to 1.0, so that crossed ids would show.
        a.set (289 + c, 0.25f * (float) (c + 1));
        EXPECT_FLOAT_EQ (a.rack.getChannel (c).getVolumeTarget(), 0.25f * (float) (c + 1)) << c;
    }
    a.set (293, 1.5f);
    EXPECT_FLOAT_EQ (a.rack.getVolumeTarget(), 1.5f);

    // 295 is left out on purpose: mic 2 must stay upright while its neighbours are inverted.
    a.set (294, 1.0f);
    a.set (296, 1.0f);
    a.set (297, 1.0f);
    EXPECT_TRUE (a.rack.getMicCab (0).isInverted());
    EXPECT_FALSE (a.rack.getMicCab (1).isInverted());
    EXPECT_TRUE (a.rack.getRoom().isInverted());
    EXPECT_TRUE (a.rack.getDirectChannel().isInverted());

    // Zero still asks for one sample. 5 gives 220, which is 5 ms at 44100 Hz, 220.5 samples, with
    // the fraction dropped.
    a.set (287, 0.0f);
    EXPECT_EQ (a.rack.getDirectChannel().getDelayLine().getRequestedSamples(), 1);
    a.set (287, 5.0f);
    EXPECT_EQ (a.rack.getDirectChannel().getDelayLine().getRequestedSamples(), 220);
}

TEST (AmpDispatch, SoloAndMuteScenarios)
{
    using B = std::vector<bool>;
    {
        AmpList a;   // the defaults: only mic 1 unmuted
        // A solo works through the mutes: it unmutes its own channel and mutes the rest. Releasing
        // the last one brings back the default picture, with mic 1 alone.
        a.set (427, 1.0f);
        EXPECT_EQ (a.mutes(), (B { true, false, true, true }));
        EXPECT_EQ (a.channelsOn(), (B { false, true, false, false }));
        a.set (427, 0.0f);
        EXPECT_EQ (a.mutes(), (B { false, true, true, true }));
        EXPECT_EQ (a.channelsOn(), (B { true, false, false, false }));
    }
    {
        AmpList a;
        // Two solos are heard together, so neither cancels the other.
        a.set (426, 1.0f);
        a.set (428, 1.0f);
        EXPECT_EQ (a.mutes(), (B { false, true, false, true }));
        a.set (428, 0.0f);   // another solo still holds: released one is muted
        EXPECT_EQ (a.mutes(), (B { false, true, true, true }));
        a.set (426, 0.0f);
        EXPECT_EQ (a.mutes(), (B { false, true, true, true }));
        EXPECT_EQ (a.channelsOn(), (B { true, false, false, false }));
    }
    {
        AmpList a;
        a.set (427, 1.0f);
        // The mute also clears the channel's solo, and the channels which that solo had muted stay
        // muted.
        a.set (432, 1.0f);   // muting the only solo silences everything
        EXPECT_EQ (a.solos(), (B { false, false, false, false }));
        EXPECT_EQ (a.channelsOn(), (B { false, false, false, false }));
    }
    {
        AmpList a;
        a.set (435, 1.0f);
        EXPECT_EQ (a.mutes(), (B { true, true, true, true }));
        EXPECT_EQ (a.solos(), (B { false, false, false, false }));
        EXPECT_EQ (a.channelsOn(), (B { false, false, false, false }));
        // Solo-all undoes mute-all completely: the four mutes and switch 435 are cleared too.
        // Releasing it leaves the four channels on, unlike the release of a single solo.
        a.set (430, 1.0f);
        EXPECT_EQ (a.solos(), (B { true, true, true, true }));
        EXPECT_EQ (a.mutes(), (B { false, false, false, false }));
        EXPECT_FALSE (a.param (435));
        a.set (430, 0.0f);
        EXPECT_EQ (a.channelsOn(), (B { true, true, true, true }));
    }
}

TEST (AmpDispatch, WhileLoadingOnlyValuesChangeUntilTheLoaderApplies)
{
    AmpList a;
    // With the flag up, solo and mute are stored without touching each other, so channel 1 holds
    // both. updateAmpChannelStatus() then settles it in favour of the solo, and it is called
    // before the flag is lowered.
    a.list.loadingState = true;
    a.set (427, 1.0f);
    a.set (431, 1.0f);
    EXPECT_EQ (a.mutes(), (std::vector<bool> { true, true, true, true }));
    EXPECT_EQ (a.channelsOn(), (std::vector<bool> { true, false, false, false }));
    a.list.updateAmpChannelStatus();
    a.list.loadingState = false;
    EXPECT_EQ (a.channelsOn(), (std::vector<bool> { false, true, false, false }));
}

TEST (AmpDispatch, ALoadedStateSwitchesTheMixerChannels)
{
    AmpList a;
    auto state = a.list.saveState();
    ASSERT_NE (state, nullptr);
    // The solo is written into the document, because a.set() would run the solo logic and change
    // the mutes before saving. The result fits a channel being on when it is unmuted or soloed:
    // mic 1 by the first, mic 2 by the second.
    for (auto* p : state->getChildWithTagNameIterator ("Parameter"))
        if (p->getStringAttribute ("Name") == "AMP-Cabinet Mic2 Solo")
            p->setAttribute ("Value", a.list.convertParameterToString (427, 1.0f));
    ASSERT_TRUE (a.list.loadState (state.get()));
    // Stored values only while loading (no solo logic); then applied at once.
    EXPECT_EQ (a.channelsOn(), (std::vector<bool> { true, true, false, false }));
}

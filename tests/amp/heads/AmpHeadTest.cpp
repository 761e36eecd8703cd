// The amplifier heads' knob tables: what each knob moves at its ends and at
// its middle, read from the nodes the knobs drive, and the bass-boost core.

#include "amp/AmpTestSupport.h"
#include "amp/graph/GainHelperV2.h"
#include "amp/heads/KVGuitarAmp57D.h"
#include "amp/heads/KVGuitarAmpJC120.h"
#include "amp/heads/KVGuitarAmpJCM800.h"
#include "amp/heads/KVGuitarAmpTwinReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// This reads the gain a knob has asked for, in dB, not the gain now being played, so a knob's
// effect can be checked at once without running any audio through the head.
float targetDb (const KVAmpGain& gain) { return gainToDb (gain.getRequestedTarget()); }
} // namespace

// No knob is touched here, so these values describe a newly built head. The next test moves the
// knobs away from them, and a change to a base value has to be made here as well.
TEST (Head57, DefaultsSitAtTheBaseValues)
{
    KVGuitarAmp57D head;
    EXPECT_FLOAT_EQ (head.eq.lowShelf.getGainDb(), -6.0f);
    EXPECT_FLOAT_EQ (head.eq.peak.getGainDb(), 6.0f);
    EXPECT_FLOAT_EQ (head.eq.peak.getFrequency(), 50.0f);
    EXPECT_FLOAT_EQ (head.eq.peak.getQ(), 0.35f);
    EXPECT_FLOAT_EQ (head.eq.highShelf.getGainDb(), 0.0f);
    EXPECT_FLOAT_EQ (head.eq.lowPass.getFrequency(), 15000.0f);
    EXPECT_FLOAT_EQ (head.tone.filterA.getGainDb(), 0.0f);
    EXPECT_FLOAT_EQ (head.tone.filterB.getGainDb(), 0.0f);
    EXPECT_NEAR (targetDb (head.gain.getModel().inputGain), 0.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (head.gain.getModel().getLowpass().getFrequency(), 15000.0f);
    EXPECT_FLOAT_EQ (head.gain.postGainWrap.computeGainDb(), -3.0f);
    EXPECT_FLOAT_EQ (head.master.getGainNode().computeGainDb(), 0.0f);
}

TEST (Head57, KnobEndsMoveTheirTargets)
{
    KVGuitarAmp57D head;
    // The tone knob works on two filters, one for each end. Going straight from 1 to 12 checks
    // both the 15 dB boost of filterB and that filterA comes back from -36 dB to 0 dB.
    head.tone.setValue (1.0f);
    EXPECT_FLOAT_EQ (head.tone.filterA.getGainDb(), -36.0f);
    EXPECT_FLOAT_EQ (head.tone.filterB.getGainDb(), 0.0f);
    head.tone.setValue (12.0f);
    EXPECT_FLOAT_EQ (head.tone.filterA.getGainDb(), 0.0f);
    EXPECT_FLOAT_EQ (head.tone.filterB.getGainDb(), 15.0f);

    head.gain.setValue (4.5f);   // below 5 the voicing does not move
    EXPECT_FLOAT_EQ (head.eq.lowShelf.getGainDb(), -6.0f);
    EXPECT_FLOAT_EQ (head.eq.peak.getFrequency(), 50.0f);
    // Full gain puts 21 dB more into the model while the gain after it drops from -3 to -9 dB, so
    // only 6 of those 21 dB are taken back. The same knob also moves the model's lowpass from
    // 15000 to 9000 Hz and shifts three bands of the head's equaliser.
    head.gain.setValue (12.0f);
    EXPECT_NEAR (targetDb (head.gain.getModel().inputGain), 21.0f, 1.0e-3f);
    EXPECT_NEAR (head.gain.getModel().getLowpass().getFrequency(), 9000.0f, 0.5f);
    EXPECT_FLOAT_EQ (head.gain.postGainWrap.computeGainDb(), -9.0f);
    EXPECT_FLOAT_EQ (head.eq.lowShelf.getGainDb(), 0.0f);
    EXPECT_NEAR (head.eq.peak.getFrequency(), 60.0f, 0.01f);
    EXPECT_NEAR (head.eq.peak.getQ(), 0.3f, 1.0e-4f);
    EXPECT_FLOAT_EQ (head.eq.highShelf.getGainDb(), 5.0f);

    // The range is uneven around the 0 dB default: 18 dB down at the bottom, 9 dB up at the top.
    head.master.setValue (1.0f);
    EXPECT_FLOAT_EQ (head.master.getGainNode().computeGainDb(), -18.0f);
    head.master.setValue (12.0f);
    EXPECT_FLOAT_EQ (head.master.getGainNode().computeGainDb(), 9.0f);
}

TEST (HeadJCM800, NewHeadSitsAtTheBaseValues)
{
    KVGuitarAmpJCM800 head;
    // This is a reference to the head's own bands, not a copy, so reads made through it follow the
    // knobs.
    const auto& eq = head.preEQ;
    EXPECT_NEAR (eq.f1.getFrequency(), 100.0f, 0.01f);
    EXPECT_FLOAT_EQ (eq.f1.getGainDb(), -24.0f);
    EXPECT_NEAR (eq.f2.getFrequency(), 300.0f, 0.01f);
    EXPECT_FLOAT_EQ (eq.f2.getGainDb(), -5.0f);
    EXPECT_NEAR (eq.f3.getFrequency(), 650.0f, 0.01f);
    EXPECT_FLOAT_EQ (eq.f3.getGainDb(), 12.0f);
    EXPECT_NEAR (eq.f4.getFrequency(), 3500.0f, 0.1f);
    EXPECT_FLOAT_EQ (head.middle.filter.getGainDb(), 0.0f);
    EXPECT_FLOAT_EQ (head.volume.gainA.computeGainDb(), 0.0f);
    EXPECT_FLOAT_EQ (head.volume.gainB.computeGainDb(), -6.0f);
    auto& boost = head.bassBoost.core.getModel();
    EXPECT_NEAR (targetDb (boost.outputGain), -31.0f, 1.0e-3f);
    // The drive is compared with driveFor rather than with a number, so a change to the drive
    // formula does not break this check. The -31 dB output sits behind that drive, which is about
    // 182 times, or 45 dB, for quiet input.
    EXPECT_FLOAT_EQ (boost.getDriveGain(), AlgebraicClipModel::driveFor (1.0f));
    EXPECT_FLOAT_EQ (head.master.getGainNode().computeGainDb(), 0.0f);
}

TEST (HeadJCM800, VolumeAndPresenceEndsMoveTheirTargets)
{
    KVGuitarAmpJCM800 head;
    // At the top the volume knob lowers the four band frequencies as well as raising the gains.
    // The boost's output goes up 15 dB, from -31 to -16, and its drive is asked for at 2, twice
    // the base setting. gainB moves the other way, from -6 to -10 dB.
    head.volume.setValue (10.0f);
    const auto& eq = head.preEQ;
    EXPECT_NEAR (eq.f1.getFrequency(), 40.0f, 0.01f);
    EXPECT_FLOAT_EQ (eq.f1.getGainDb(), -12.0f);
    EXPECT_NEAR (eq.f2.getFrequency(), 150.0f, 0.01f);
    EXPECT_FLOAT_EQ (eq.f2.getGainDb(), 4.0f);
    EXPECT_NEAR (eq.f3.getFrequency(), 350.0f, 0.01f);
    EXPECT_NEAR (eq.f4.getFrequency(), 1500.0f, 0.1f);
    EXPECT_FLOAT_EQ (head.volume.gainA.computeGainDb(), 39.0f);
    EXPECT_FLOAT_EQ (head.volume.gainB.computeGainDb(), -10.0f);
    auto& boost = head.bassBoost.core.getModel();
    EXPECT_FLOAT_EQ (boost.getDriveGain(), AlgebraicClipModel::driveFor (2.0f));
    EXPECT_NEAR (targetDb (boost.outputGain), -16.0f, 1.0e-3f);

    head.volume.setValue (0.0f);   // below the middle only the gains move
    // The head was at full volume a moment ago with this band at 40 Hz. Reading 100 Hz again shows
    // that the band follows the knob's present value and keeps nothing of the earlier setting.
    EXPECT_NEAR (eq.f1.getFrequency(), 100.0f, 0.01f);
    EXPECT_FLOAT_EQ (head.volume.gainA.computeGainDb(), -3.0f);
    EXPECT_FLOAT_EQ (head.volume.gainB.computeGainDb(), -12.0f);
    EXPECT_NEAR (targetDb (boost.outputGain), -37.0f, 1.0e-3f);

    // These casts are unchecked, so the two types must match the models the head builds for band3
    // and band4. Change them here whenever the head's choice of model changes.
    auto& band3 = static_cast<CMModelARSmooth&> (head.volume.band3.getModel());
    auto& band4 = static_cast<CMHKModelARSmooth&> (head.volume.band4.getModel());
    // The presence knob has no level of its own in this check: it sweeps the lowpass inside two of
    // the volume stage's bands, both from 2000 to 20000 Hz.
    head.presence.setValue (0.0f);
    EXPECT_NEAR (band3.getLowpass().getFrequency(), 2000.0f, 0.1f);
    EXPECT_NEAR (band4.getLowpass().getFrequency(), 2000.0f, 0.1f);
    head.presence.setValue (10.0f);
    EXPECT_NEAR (band3.getLowpass().getFrequency(), 20000.0f, 1.0f);
    EXPECT_NEAR (band4.getLowpass().getFrequency(), 20000.0f, 1.0f);
}

TEST (HeadJCM800, PostEQPassesUntilSwitchedOnThenLiftsTheUpperMiddle)
{
    KVGuitarAmpJCM800 head;
    auto& stage = head.postEQ;
    EXPECT_FALSE (stage.isEnabled());
    std::vector<float> l (1000), r (1000);
    for (size_t i = 0; i < l.size(); ++i)
        l[i] = r[i] = std::sin (0.2f * (float) i);
    // The copy has to be taken before process, which writes its output over l and r. The
    // comparison is exact, so a switched-off stage may not even round a sample.
    const auto original = l;
    float* const io[2] = { l.data(), r.data() };
    stage.process (1000, io);
    EXPECT_EQ (l, original) << "off, it leaves the signal untouched";

    stage.setEnabled (true);
    // The measuring helper takes any callable with a frame count and channel pointers, so the
    // lambda wraps the stage in that form. No rate is set on the head, so the 44100 passed below
    // has to agree with the rate it starts with.
    const auto run = [&] (int n, float* const* x) { stage.process (n, x); };
    EXPECT_NEAR (amptest::measureGainDb (run, 44100.0, 1500.0), 3.0, 0.05);
    EXPECT_NEAR (amptest::measureGainDb (run, 44100.0, 100.0), 0.0, 0.1);
}

TEST (BassBoostCore, DelaysHalfAMillisecondAtEachRate)
{
    // Half a millisecond is 22.05 samples at 44100 and 44.1 at 88200, so the delay must come out
    // as a whole number. Both fractions are small, which means these cases hold for rounding and
    // for truncation alike.
    const std::pair<float, int> cases[] = { { 44100.0f, 22 }, { 48000.0f, 24 }, { 88200.0f, 44 }, { 96000.0f, 48 } };
    for (const auto& [fs, samples] : cases)
    {
        BassBoostCore core (-31.0f);
        core.setSampleRate (fs);
        EXPECT_EQ (core.getDelaySamples(), samples) << fs;
    }
    // As a plain conversion -100 dB would be a gain of 0.00001, but the target must be exactly 0,
    // so this setting counts as off.
    BassBoostCore silent (-100.0f);
    EXPECT_EQ (silent.getModel().outputGain.getRequestedTarget(), 0.0f);
}

TEST (HeadJC120, DistortionSwitchesInFromATenth)
{
    KVGuitarAmpJC120 head;
    EXPECT_FALSE (head.distortionSwitch.isEnabled());
    head.setDistortion (0.05f);
    EXPECT_FALSE (head.distortionSwitch.isEnabled());
    // The switch point itself belongs to the on side: 0.05 stays off and 0.1 is already on.
    head.setDistortion (0.1f);
    EXPECT_TRUE (head.distortionSwitch.isEnabled());
    head.setDistortion (10.0f);
    // The knob's top of 10 asks for a drive setting of 0.8, not 1.
    EXPECT_FLOAT_EQ (head.distortion.model.getDriveGain(), AlgebraicClipModel::driveFor (0.8f));
    EXPECT_FLOAT_EQ (head.distortion.driveGain.computeGainDb(), -9.0f);
    EXPECT_NEAR (head.distortion.highShelf.getFrequency(), 5000.0f, 0.5f);
}

TEST (HeadJC120, ChorusSpeedAndDepthAreClamped)
{
    KVGuitarAmpJC120 head;
    // Values past either end give the same result as the end: 20 plays like 10, and -5 like 0. The
    // lowest speed is 0.001 Hz rather than 0, so the sweep keeps a rate even at the bottom.
    const std::pair<float, float> speeds[] = { { 0.0f, 0.001f }, { 10.0f, 0.3f }, { 20.0f, 0.3f }, { -5.0f, 0.001f } };
    for (const auto& [knob, hz] : speeds)
    {
        head.setChorusSpeed (knob);
        EXPECT_NEAR (head.chorus.getModFrequency(), hz, 1.0e-6f) << knob;
    }
    // Depth runs at 0.03 per knob unit, so 4 gives 0.12 and 10 gives 0.3. Unlike speed, its lower
    // limit is a true 0.
    const std::pair<float, float> depths[] = { { 4.0f, 0.12f }, { 10.0f, 0.3f }, { 30.0f, 0.3f }, { -1.0f, 0.0f } };
    for (const auto& [knob, depth] : depths)
    {
        head.setChorusDepth (knob);
        EXPECT_NEAR (head.chorus.getModDepth(), depth, 1.0e-6f) << knob;
    }
}

TEST (HeadJC120, BrightReVoicesOnceAndKeepsTheKnobs)
{
    KVGuitarAmpJC120 head;
    // Bass is set first so that the -18 dB read after bright goes off again shows the knob's
    // setting surviving the switch.
    head.bass.setValue (0.0f);
    head.setBright (true);
    // Bright lifts this band by 11 dB, from -18 to -7. If the second call added the lift again,
    // the gain would read 4 dB.
    head.setBright (true);
    EXPECT_FLOAT_EQ (head.fundamentalEQ.eq1.getFrequency(), 50.0f);
    EXPECT_FLOAT_EQ (head.fundamentalEQ.eq1.getGainDb(), -7.0f);
    EXPECT_FLOAT_EQ (head.fundamentalEQ.eq5.getFrequency(), 14000.0f);
    head.setBright (false);
    EXPECT_FLOAT_EQ (head.fundamentalEQ.eq1.getFrequency(), 125.0f);
    EXPECT_FLOAT_EQ (head.fundamentalEQ.eq1.getGainDb(), -18.0f);
    EXPECT_FLOAT_EQ (head.fundamentalEQ.eq5.getFrequency(), 20000.0f);
}

TEST (Chorus, SweepsFollowEachInstancesOwnRate)
{
    KVChorus a, b;
    a.setSampleRate (44100.0f);
    b.setSampleRate (48000.0f);
    a.setModFrequency (0.3f);
    b.setModFrequency (0.3f);
    stk::Stk::setSampleRate (22050.0);   // the library's shared rate plays no part
    std::vector<float> buffer (64, 0.0f);
    a.process (64, buffer.data());
    b.process (64, buffer.data());
    // The expected rate is 2048 x 0.3 = 614.4 divided by the instance's own rate: about 0.01393
    // for a and 0.0128 for b. Had the shared 22050 been used, both would read about 0.02786. Sweep
    // 1 runs 1.1111 times as fast as sweep 0.
    EXPECT_NEAR (a.getSweepRate (0), 2048.0 * 0.3 / 44100.0, 1.0e-9);
    EXPECT_NEAR (b.getSweepRate (0), 2048.0 * 0.3 / 48000.0, 1.0e-9);
    EXPECT_NEAR (b.getSweepRate (1), 2048.0 * 0.3 * 1.1111 / 48000.0, 1.0e-9);
    a.setSampleRate (0.0f);   // ignored
    EXPECT_EQ (a.getSampleRate(), 44100.0f);
    // The library's rate is global to the process, so it is put back for whatever runs after this
    // test.
    stk::Stk::setSampleRate (44100.0);
}

TEST (Chorus, OnlyTheLeftInputDrivesIt)
{
    KVChorus chorus;
    // With no depth the delays stand still, so an impulse lands on a sample that can be worked out
    // beforehand.
    chorus.setModDepth (0.0f);
    const int n = 8000;   // longer than the delays
    std::vector<float> left ((size_t) n, 0.0f), right ((size_t) n, 0.0f);
    for (int i = 0; i < n; ++i)
        right[(size_t) i] = (i % 50 == 0) ? 1.0f : 0.0f;
    const auto dryRight = right;
    float* const io[2] = { left.data(), right.data() };
    chorus.process (n, io);
    // Left is silent, so right must come back bit for bit as it went in, and the zeros checked
    // below show that none of the right pulses leak into left.
    EXPECT_EQ (right, dryRight);
    for (float x : left)
        ASSERT_EQ (x, 0.0f);

    // A left impulse comes out on both sides after each voice's delay.
    KVChorus second;
    second.setModDepth (0.0f);
    std::fill (left.begin(), left.end(), 0.0f);
    std::fill (right.begin(), right.end(), 0.0f);
    left[0] = 1.0f;
    second.process (n, io);
    EXPECT_NEAR (left[4242], 0.5f, 1.0e-3f);    // 6000 x 0.707
    EXPECT_NEAR (right[3000], 0.5f, 1.0e-3f);   // 6000 x 0.5
}

TEST (HeadTwin, BrightAppliesOnceAndRestoresExactly)
{
    KVGuitarAmpTwinReverb head;
    // The settings are gathered into one vector so that whole voicings can be compared. The head
    // is captured by reference, so each call reads its present state.
    auto voicing = [&head] {
        const auto& e = head.eq;
        return std::vector<float> { e.f1.getFrequency(), e.f1.getGainDb(), e.f2.getFrequency(), e.f2.getGainDb(), e.f2.getQ(),
                                    e.f3.getFrequency(), e.f3.getGainDb(), e.f4.getFrequency() };
    };
    const auto near = [] (const std::vector<float>& a, const std::vector<float>& b) {
        // The tolerance is relative above 1 and absolute below it: 13000 Hz may be off by 13 Hz, a
        // Q of 0.6 by 0.001. The loop runs over the length of a, so b must be at least as long.
        for (size_t k = 0; k < a.size(); ++k)
            if (std::abs (a[k] - b[k]) > 1.0e-3f * std::max (1.0f, std::abs (b[k])))
                return false;
        return true;
    };
    const auto built = voicing();
    EXPECT_TRUE (near (built, { 50.0f, -18.0f, 450.0f, -13.0f, 0.6f, 1800.0f, 9.0f, 13000.0f }));
    // Switching off a head that is already off must not take away a shift that was never added.
    // Snapshots are compared exactly here, so no rounding may build up over repeated switching.
    head.setBright (false);
    EXPECT_EQ (voicing(), built);
    head.setBright (true);
    const auto lit = voicing();
    EXPECT_TRUE (near (lit, { 20.0f, -21.0f, 600.0f, -10.0f, 0.5f, 4600.0f, 18.0f, 15000.0f }));
    head.setBright (true);
    EXPECT_EQ (voicing(), lit);
    head.setBright (false);
    EXPECT_EQ (voicing(), built);
}

TEST (HeadTwin, KnobEndsMoveTheirTargets)
{
    struct Case { float bass; bool bright; float shelfHz; };
    // Bright puts the band 30 Hz lower at this bass setting, 270 against 300, the same distance as
    // at the default, 20 against 50. Each case gets a new head, so no earlier knob setting carries
    // over.
    for (const auto& c : { Case { 1.0f, false, 300.0f }, Case { 1.0f, true, 270.0f }, Case { 7.0f, false, 50.0f } })
    {
        KVGuitarAmpTwinReverb head;
        head.setBright (c.bright);
        head.bass.setValue (c.bass);
        EXPECT_NEAR (head.eq.f1.getFrequency(), c.shelfHz, 0.01f) << c.bass << c.bright;
    }
    KVGuitarAmpTwinReverb head;
    // The middle knob moves two filters at once. The equaliser band goes 8 dB either way from its
    // base of -13, and the knob's own filter 6 dB either way.
    head.middle.setValue (1.0f);
    EXPECT_FLOAT_EQ (head.eq.f2.getGainDb(), -21.0f);
    EXPECT_FLOAT_EQ (head.middle.filter.getGainDb(), -6.0f);
    head.middle.setValue (10.0f);
    EXPECT_FLOAT_EQ (head.eq.f2.getGainDb(), -5.0f);
    EXPECT_FLOAT_EQ (head.middle.filter.getGainDb(), 6.0f);

    auto& v = head.volume;
    // Treble acts on the lowpass filters of the volume stage's two bands. They meet at 20000 Hz at
    // the top but have separate floors, 1000 and 2500 Hz.
    head.treble.setValue (10.0f);
    EXPECT_NEAR (v.lowPassOf (v.lowBand).getFrequency(), 20000.0f, 1.0f);
    EXPECT_NEAR (v.lowPassOf (v.highBand).getFrequency(), 20000.0f, 1.0f);
    head.treble.setValue (1.0f);
    EXPECT_NEAR (v.lowPassOf (v.lowBand).getFrequency(), 1000.0f, 0.1f);
    EXPECT_NEAR (v.lowPassOf (v.highBand).getFrequency(), 2500.0f, 0.1f);

    // From bottom to top the input gain rises 27 dB while the gain after the bands falls by 2 dB,
    // so most of the knob's travel goes into driving the bands harder.
    v.setValue (10.0f);
    EXPECT_NEAR (targetDb (v.lowBand.getModel().inputGain), 24.0f, 1.0e-3f);
    EXPECT_NEAR (targetDb (v.highBand.getModel().inputGain), 24.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (v.postGainWrap.computeGainDb(), -8.0f);
    v.setValue (1.0f);
    EXPECT_NEAR (targetDb (v.lowBand.getModel().inputGain), -3.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (v.postGainWrap.computeGainDb(), -6.0f);
}

// The triple head: what each channel's knobs move in every voicing, how the
// head reads channel, mode and knob values, and how it sounds: gain
// structure, switches without clicks, silence, bounds and number hygiene.

#include "amp/AmpTestSupport.h"
#include "amp/heads/KVGuitarAmpTriple.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace GAMP_MESATRIPLE;
using P = KVGuitarAmpTriple::ParamIndex;

namespace
{
float targetDb (const KVAmpGain& gain) { return gainToDb (gain.getRequestedTarget()); }
float bandOutDb (ModeChain& c, int band) { return targetDb (c.band (band).getModel().outputGain); }
float boostDb (ModeChain& c) { return targetDb (c.getBassBoost()->core.getModel().outputGain); }

enum { lowShelf = 0, lowPeak = 1, midPeak = 2, highPeak = 3, lowPass = 4 };
} // namespace

//==============================================================================
// Knob tables

TEST (TripleChannel1, NewChannelIsCleanWithItsGainAHalfStepAboveTheMiddle)
{
    Ch1Module ch;
    EXPECT_EQ (ch.getMode(), Ch1Module::clean);
    EXPECT_EQ (ch.getNodes().getActiveIndex(), Ch1Module::clean);
    auto& clean = ch.chain (Ch1Module::clean);
    EXPECT_FLOAT_EQ (clean.gain.getValue(), 3.0f);
    EXPECT_NEAR (clean.getInputGain().computeGainDb(), 5.6f, 1.0e-4f);
    EXPECT_NEAR (clean.getOutputTrim().computeGainDb(), -6.0f - 0.5f * 9.0f / 7.5f, 1.0e-4f);
    EXPECT_FLOAT_EQ (ch.master.getGainNode().computeGainDb(), 0.0f);
}

TEST (TripleChannel1, PushedGainCurvesAndCleanMiddle)
{
    Ch1Module ch;
    auto& pushed = ch.chain (Ch1Module::pushed);
    for (float g : { 0.0f, 2.5f, 5.0f, 10.0f })
    {
        ch.setKnob (Knob::gain, g);
        EXPECT_NEAR (pushed.getInputGain().computeGainDb(), 4.2f * g, 1.0e-4f) << g;
        EXPECT_FLOAT_EQ (pushed.getOutputTrim().computeGainDb(), -6.0f) << g;
    }
    // Pushed fixed band levels, moved by bass and treble.
    ch.setKnob (Knob::bass, 0.0f);
    EXPECT_NEAR (bandOutDb (pushed, 0), -12.0f, 1.0e-3f);
    ch.setKnob (Knob::treble, 10.0f);
    EXPECT_NEAR (bandOutDb (pushed, 2), 9.0f, 1.0e-3f);
    ch.setKnob (Knob::presence, 10.0f);
    EXPECT_NEAR (pushed.bandLowpass (3)->getFrequency(), 20000.0f, 1.0f);

    auto& clean = ch.chain (Ch1Module::clean);
    ch.setKnob (Knob::gain, 2.5f);
    const std::pair<float, float> middle[] = { { 10.0f, -6.5f }, { 5.0f, -5.5f }, { 0.0f, -17.5f } };
    for (auto [knob, dB] : middle)
    {
        ch.setKnob (Knob::middle, knob);
        EXPECT_FLOAT_EQ (clean.preFilter (3).getGainDb(), dB) << knob;
    }
}

TEST (TripleChannel2, GainMovesThePreEQOnlyAbove1Point5)
{
    Ch2Module ch;
    EXPECT_EQ (ch.getMode(), Ch2Module::raw);
    EXPECT_EQ (ch.getNodes().getActiveIndex(), Ch2Module::raw);
    const float inputTop[] = { 39.0f, 42.0f, 45.0f };
    for (int m = 0; m < 3; ++m)
    {
        auto& c = ch.chain (m);
        for (float g : { 0.0f, 1.0f, 1.5f })
        {
            ch.setKnob (Knob::gain, g);
            EXPECT_FLOAT_EQ (c.preFilter (lowShelf).getGainDb(), -18.0f);
            EXPECT_FLOAT_EQ (c.preFilter (lowPeak).getGainDb(), 7.0f);
            EXPECT_FLOAT_EQ (c.preFilter (midPeak).getGainDb(), -2.0f);
            EXPECT_NEAR (c.preFilter (highPeak).getFrequency(), 1500.0f, 0.01f);
            EXPECT_NEAR (c.preFilter (lowPass).getFrequency(), 1800.0f, 0.01f);
        }
        ch.setKnob (Knob::gain, 10.0f);
        SCOPED_TRACE (m);
        EXPECT_FLOAT_EQ (c.preFilter (lowShelf).getGainDb(), -12.0f);
        EXPECT_FLOAT_EQ (c.preFilter (lowPeak).getGainDb(), 9.0f);
        EXPECT_FLOAT_EQ (c.preFilter (midPeak).getGainDb(), 0.0f);
        EXPECT_NEAR (c.preFilter (highPeak).getFrequency(), 1100.0f, 0.01f);
        EXPECT_NEAR (c.preFilter (lowPass).getFrequency(), 1300.0f, 0.01f);
        EXPECT_FLOAT_EQ (c.getInputGain().computeGainDb(), inputTop[m]);
    }
}

TEST (TripleChannel2, BassBoostAndRawLowBandFollowGainAndBass)
{
    Ch2Module ch;
    const struct { float gain, bass, boostDb; } boost[] = {
        { 0.0f, 0.0f, -54.0f }, { 0.0f, 5.0f, -36.0f }, { 10.0f, 5.0f, -18.0f }, { 10.0f, 10.0f, -12.0f }
    };
    for (const auto& b : boost)
    {
        ch.setKnob (Knob::gain, b.gain);
        ch.setKnob (Knob::bass, b.bass);
        for (int m : { Ch2Module::mod, Ch2Module::vin })
            EXPECT_NEAR (boostDb (ch.chain (m)), b.boostDb, 1.0e-3f) << b.gain << " " << b.bass << " mode " << m;
    }
    EXPECT_EQ (ch.chain (Ch2Module::raw).getBassBoost(), nullptr);
    const std::pair<float, float> rawBand1[] = { { 0.0f, -6.0f }, { 5.0f, -3.0f }, { 10.0f, 0.0f } };
    for (auto [bass, dB] : rawBand1)
    {
        ch.setKnob (Knob::bass, bass);
        EXPECT_NEAR (bandOutDb (ch.chain (Ch2Module::raw), 0), dB, 1.0e-3f) << bass;
    }
}

TEST (TripleChannel2, PresenceSpansOfEachVoicing)
{
    Ch2Module ch;
    const struct { int mode; float band3Lo, band3Hi, band4Lo, band4Hi; } spans[] = {
        { Ch2Module::mod, 3500.0f, 20000.0f, 4500.0f, 20000.0f },
        { Ch2Module::vin, 6000.0f, 11000.0f, 6000.0f, 11000.0f },
        { Ch2Module::raw, 3500.0f, 8500.0f, 4500.0f, 9500.0f },
    };
    for (const auto& s : spans)
    {
        auto& c = ch.chain (s.mode);
        ch.setKnob (Knob::presence, 0.0f);
        EXPECT_NEAR (c.bandLowpass (2)->getFrequency(), s.band3Lo, 1.0f) << s.mode;
        EXPECT_NEAR (c.bandLowpass (3)->getFrequency(), s.band4Lo, 1.0f) << s.mode;
        ch.setKnob (Knob::presence, 10.0f);
        EXPECT_NEAR (c.bandLowpass (2)->getFrequency(), s.band3Hi, 1.0f) << s.mode;
        EXPECT_NEAR (c.bandLowpass (3)->getFrequency(), s.band4Hi, 1.0f) << s.mode;
    }
}

TEST (TripleChannel3, StartsInRawAtFullGain)
{
    Ch3Module ch;
    EXPECT_EQ (ch.getMode(), Ch3Module::raw);
    EXPECT_EQ (ch.getNodes().getActiveIndex(), Ch3Module::raw) << "the recorded mode is the one that plays";
    auto& raw = ch.chain (Ch3Module::raw);
    EXPECT_FLOAT_EQ (raw.preFilter (midPeak).getGainDb(), -4.0f);
    EXPECT_NEAR (raw.preFilter (highPeak).getFrequency(), 900.0f, 0.01f);
    EXPECT_FLOAT_EQ (raw.preFilter (highPeak).getGainDb(), 4.0f);
    EXPECT_NEAR (raw.preFilter (lowPass).getFrequency(), 1200.0f, 0.01f);
    const float inputTop[] = { 42.0f, 45.0f, 51.0f };
    for (int m = 0; m < 3; ++m)
        EXPECT_FLOAT_EQ (ch.chain (m).getInputGain().computeGainDb(), inputTop[m]) << m;
    for (int m : { Ch3Module::mod, Ch3Module::vin })
        EXPECT_NEAR (boostDb (ch.chain (m)), -18.0f, 1.0e-3f) << m;
}

TEST (TripleChannel3, GainMiddleAndPresenceCurves)
{
    Ch3Module ch;
    auto& mod = ch.chain (Ch3Module::mod);
    auto& vin = ch.chain (Ch3Module::vin);
    const struct { float gain, modMid, modInput; } rows[] = {
        { 0.0f, -2.5f, 0.0f }, { 1.5f, -2.5f, 6.0f }, { 10.0f, -4.0f, 42.0f }
    };
    for (const auto& r : rows)
    {
        ch.setKnob (Knob::gain, r.gain);
        EXPECT_FLOAT_EQ (mod.preFilter (midPeak).getGainDb(), r.modMid) << r.gain;
        EXPECT_FLOAT_EQ (ch.chain (Ch3Module::raw).preFilter (midPeak).getGainDb(), r.modMid) << r.gain;
        EXPECT_FLOAT_EQ (vin.preFilter (midPeak).getGainDb(), -3.0f) << "the gain leaves Vin's middle alone";
        EXPECT_NEAR (mod.getInputGain().computeGainDb(), r.modInput, 1.0e-4f) << r.gain;
    }
    // 0.2 s at the chain's oversampled rate (4 x 44.1 kHz).
    EXPECT_EQ (mod.band (0).getModel().getThresholdRampLength(), 4 * 8820) << "Mod's lowest band is a plain clipper";
    EXPECT_EQ (mod.bandLowpass (0), nullptr);
    for (int m = 0; m < 3; ++m)
    {
        ch.setKnob (Knob::presence, 0.0f);
        EXPECT_NEAR (ch.chain (m).bandLowpass (2)->getFrequency(), 3000.0f, 1.0f) << m;
        EXPECT_NEAR (ch.chain (m).bandLowpass (3)->getFrequency(), 3000.0f, 1.0f) << m;
        ch.setKnob (Knob::presence, 10.0f);
        EXPECT_NEAR (ch.chain (m).bandLowpass (2)->getFrequency(), 20000.0f, 1.0f) << m;
        EXPECT_NEAR (ch.chain (m).bandLowpass (3)->getFrequency(), 20000.0f, 1.0f) << m;
    }
    ch.setKnob (Knob::treble, 0.0f);
    EXPECT_NEAR (bandOutDb (ch.chain (Ch3Module::raw), 2), 4.0f, 1.0e-3f);
    ch.setKnob (Knob::treble, 10.0f);
    EXPECT_NEAR (bandOutDb (ch.chain (Ch3Module::raw), 2), 13.0f, 1.0e-3f);
}

//==============================================================================
// The head's parameters

TEST (TripleHead, ChannelValuesAreTruncatedAndHeldToTheChannels)
{
    KVGuitarAmpTriple head;
    EXPECT_EQ (head.getChannel(), 2);
    EXPECT_EQ (head.getChannels().getActiveIndex(), 2);
    const std::pair<float, int> cases[] = { { 0.7f, 0 }, { 1.9f, 1 }, { -4.0f, 0 }, { 9.0f, 2 }, { NAN, 2 }, { INFINITY, 2 } };
    for (auto [value, expected] : cases)
    {
        head.setParam (P::channel, value);
        EXPECT_EQ (head.getChannel(), expected) << value;
        EXPECT_EQ (head.getChannels().getActiveIndex(), expected) << value;
    }

    // The channel it already plays, asked for again, starts no crossfade.
    std::vector<float> l (512), r (512);
    float* const io[2] = { l.data(), r.data() };
    head.setParam (P::channel, 0.0f);
    for (int block = 0; block < 30; ++block)
        head.process (512, io);
    ASSERT_FALSE (head.getChannels().isSwitching());
    head.setParam (P::channel, 0.9f);
    head.process (512, io);
    EXPECT_FALSE (head.getChannels().isSwitching());
    head.setParam (P::channel, 1.0f);
    head.process (512, io);
    EXPECT_TRUE (head.getChannels().isSwitching());
}

TEST (TripleHead, ModeValuesOutsideAChannelsModesAreHeldToThemAndNeverThrow)
{
    KVGuitarAmpTriple head;
    const struct { int index; float value; int channel, mode; } cases[] = {
        { P::ch1Mode, 0.0f, 0, 0 }, { P::ch1Mode, 7.0f, 0, 1 }, { P::ch1Mode, -2.0f, 0, 0 },
        { P::ch2Mode, 1.0f, 1, 1 }, { P::ch2Mode, 3.0f, 1, 2 }, { P::ch2Mode, -0.5f, 1, 0 },
        { P::ch3Mode, 0.0f, 2, 0 }, { P::ch3Mode, 1.0e9f, 2, 2 }, { P::ch3Mode, NAN, 2, 2 },
    };
    for (const auto& c : cases)
    {
        EXPECT_NO_THROW (head.setParam (c.index, c.value));
        auto& ch = head.getChannelNode (c.channel);
        EXPECT_EQ (ch.getMode(), c.mode) << c.index << " " << c.value;
        EXPECT_EQ (ch.getNodes().getActiveIndex(), c.mode) << "recorded and playing agree";
    }
}

TEST (TripleHead, KnobsReachEveryVoicingOfTheirChannelOnly)
{
    KVGuitarAmpTriple head;
    const struct { int index, channel; Knob knob; } cases[] = {
        { P::ch1Gain, 0, Knob::gain }, { P::ch1Treble, 0, Knob::treble }, { P::ch2Presence, 1, Knob::presence },
        { P::ch2Bass, 1, Knob::bass }, { P::ch3Middle, 2, Knob::middle }, { P::ch3Gain, 2, Knob::gain },
    };
    for (const auto& c : cases)
    {
        KVGuitarAmpTriple h;
        h.setParam (c.index, 7.25f);
        for (int ch = 0; ch < 3; ++ch)
            for (int m = 0; m < h.getChannelNode (ch).getNumModes(); ++m)
            {
                const float v = h.getChannelNode (ch).chain (m).knob (c.knob).getValue();
                if (ch == c.channel)
                    EXPECT_FLOAT_EQ (v, 7.25f) << c.index << " mode " << m;
                else
                    EXPECT_NE (v, 7.25f) << c.index << " reached channel " << ch;
            }
    }
    head.setParam (P::ch2Master, 10.0f);
    EXPECT_FLOAT_EQ (head.ch2.master.getGainNode().computeGainDb(), 9.0f);
    EXPECT_FLOAT_EQ (head.ch1.master.getGainNode().computeGainDb(), 0.0f);

    // Outside the list, or not a number: nothing changes.
    head.setParam (22, 1.0f);
    head.setParam (-1, 1.0f);
    head.setParam (P::ch3Gain, NAN);
    EXPECT_FLOAT_EQ (head.ch3.chain (2).gain.getValue(), 10.0f);
    EXPECT_EQ (head.getChannel(), 2);
}

#include "amp/graph/MasterControl.h"

#include <gtest/gtest.h>

namespace
{
    const GainHelperV2 gainCurve (0, 5, 10, -18, 0, 9);

    // Runs a gain node for n frames of a constant 1 and returns the last gain.
    float runGain (KVAmpGain& gain, int n, std::vector<float>* trace = nullptr)
    {
        std::vector<float> l ((size_t) n, 1.0f), r ((size_t) n, 1.0f);
        float* const ch[2] = { l.data(), r.data() };
        for (int at = 0; at < n; at += 512)
        {
            float* const part[2] = { ch[0] + at, ch[1] + at };
            gain.process (std::min (512, n - at), part);
        }
        if (trace != nullptr)
            *trace = l;
        return l.back();
    }
}

TEST (KnobCurves, LinearAndGeometricRules)
{
    struct Case { float knob; float gainDb; float gain; };
    const Case gains[] = {
        { -1, -18, 0.125893f }, { 0, -18, 0.125893f }, { 2.5f, -9, 0.354813f }, { 5, 0, 1.0f },
        { 7.5f, 4.5f, 1.678804f }, { 10, 9, 2.818383f }, { 12, 9, 2.818383f },
    };
    for (const auto& c : gains)
    {
        EXPECT_FLOAT_EQ (gainCurve.linear (c.knob), c.gainDb) << c.knob;
        EXPECT_NEAR (dbToGain (gainCurve.linear (c.knob)), c.gain, 2e-6f) << c.knob;
    }

    const GainHelperV2 hz (0, 5, 10, 50, 50, 100);
    EXPECT_NEAR (hz.ydB0, 33.979400f, 1e-4f);
    EXPECT_NEAR (hz.dydB12, 6.020600f, 1e-4f);
    const float knobs[] = { 0, 2.5f, 5, 7.5f, 10 };
    const float hzValues[] = { 50, 50, 50, 70.710678f, 100 };
    const float bound[] = { 0, 0, 0, 20.710678f, 50 };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR (hz.geometric (knobs[i]), hzValues[i], 1e-4f) << knobs[i];
        EXPECT_NEAR (hz.geometric (knobs[i]) - hz.y1, bound[i], 1e-4f) << knobs[i];
    }

    // Coinciding positions never divide by zero.
    const GainHelperV2 flatStart (0, 0, 10, 0, 0, 39);
    const GainHelperV2 flatEnd (0, 10, 10, -6, 0, 0);
    for (float v : { -1.0f, 0.0f, 0.001f, 5.0f, 10.0f, 11.0f })
    {
        EXPECT_TRUE (std::isfinite (flatStart.linear (v))) << v;
        EXPECT_TRUE (std::isfinite (flatStart.geometric (v))) << v;
        EXPECT_TRUE (std::isfinite (flatEnd.linear (v))) << v;
    }
    EXPECT_FLOAT_EQ (flatStart.linear (5), 19.5f);

    EXPECT_EQ (dbToGain (-100), 0.0f);
    EXPECT_EQ (dbToGain (-140), 0.0f);
    EXPECT_EQ (gainToDb (0), -100.0f);
}

TEST (KnobControls, BoundGainFollowsItsKnobs)
{
    SingleValueControl knob (5.0f), second (5.0f);
    KVAmpGainWrap wrap (&knob, gainCurve);
    EXPECT_FLOAT_EQ (wrap.getGain().getRequestedTarget(), 1.0f);
    knob.setValue (7.5f);
    EXPECT_NEAR (wrap.getGain().getRequestedTarget(), 1.678804f, 2e-6f);

    // A second knob adds its own relative contribution; either knob recomputes all.
    wrap.addControl (&second, GainHelperV2 (0, 5, 10, -6, 0, 6));
    second.setValue (10.0f);
    EXPECT_NEAR (wrap.computeGainDb(), 10.5f, 1e-5f);
    knob.setValue (5.0f);
    EXPECT_NEAR (wrap.computeGainDb(), 6.0f, 1e-5f);
    knob.addTarget (&wrap);
    EXPECT_EQ (knob.getTargets().size(), 1u);

    // Silence at or below -100 dB.
    SingleValueControl mute (0.0f);
    KVAmpGainWrap silent (&mute, GainHelperV2 (0, 5, 10, -120, 0, 0));
    EXPECT_EQ (silent.getGain().getRequestedTarget(), 0.0f);
}

TEST (KnobControls, MasterExtraGainReplacesRatherThanAccumulates)
{
    MasterControl master (gainCurve, 7.5f);
    auto& gain = master.getGainNode().getGain();
    const float plain = gain.getRequestedTarget();
    EXPECT_NEAR (plain, 1.678804f, 2e-6f);
    master.setExtraGain (6.0f);
    const float once = gain.getRequestedTarget();
    master.setExtraGain (6.0f);
    EXPECT_EQ (gain.getRequestedTarget(), once);
    EXPECT_NEAR (gainToDb (once), 10.5f, 1e-4f);
    master.setExtraGain (0.0f);
    EXPECT_EQ (gain.getRequestedTarget(), plain);

    // Processing the knob applies its gain; it refreshes no other node bound to it.
    SingleValueControl other (5.0f);
    KVAmpGainWrap bystander (&other, gainCurve);
    master.addTarget (&bystander);
    other.setValue (10.0f);
    const float before = bystander.getGain().getRequestedTarget();
    other.setValue (0.0f);
    master.setValue (0.0f);
    EXPECT_NE (bystander.getGain().getRequestedTarget(), before);
    master.setValue (5.0f);
    float l = 1.0f, r = 1.0f;
    float* const ch[2] = { &l, &r };
    gain.setSampleRate (44100);
    master.process (1, ch);
    EXPECT_FLOAT_EQ (l, 1.0f);
}

// What is set before a gain first sounds (a project or preset loaded before
// the audio starts, a head not played yet) holds from its first sample; a
// reset ends a glide, and what is set after it holds at once again.
TEST (GainNode, ATargetSetBeforeItFirstSoundsHoldsFromTheFirstSample)
{
    for (float rate : { 44100.0f, 48000.0f })
    {
        KVAmpGain fresh;
        fresh.setSampleRate (rate);
        fresh.setTargetValue (0.25f);
        std::vector<float> trace;
        runGain (fresh, 1024, &trace);
        EXPECT_EQ (trace.front(), 0.25f) << rate;
        EXPECT_EQ (trace.back(), 0.25f) << rate;
    }

    KVAmpGain unrated;   // never given a rate, as a model's own gains
    unrated.setTargetValue (0.1f);
    EXPECT_EQ (runGain (unrated, 1), 0.1f);

    unrated.setTargetValue (0.5f);   // sounding: glides
    EXPECT_LT (runGain (unrated, 512), 0.2f);
    unrated.reset();
    unrated.setTargetValue (0.8f);
    EXPECT_EQ (runGain (unrated, 1), 0.8f) << "a reset ends the glide; what is set before the next block holds at once";
}

TEST (GainNode, RampLengthsAndTimeline)
{
    struct Case { float rate; int length; };
    const Case cases[] = { { 44100, 4410 }, { 48000, 4800 }, { 88200, 8820 }, { 96000, 9600 } };
    for (const auto& c : cases)
    {
        KVAmpGain gain;
        gain.setTargetValue (0.5f);
        gain.setSampleRate (c.rate);
        EXPECT_EQ (gain.getRampLength(), c.length);
        EXPECT_EQ (gain.getCurrentValue(), 0.5f);   // a rate change jumps to the target
        EXPECT_EQ (gain.getSampleRate(), 44100.0f);
    }

    // A change while the gain sounds glides over the ramp.
    KVAmpGain gain;
    gain.setSampleRate (48000);
    runGain (gain, 512);
    gain.setTargetValue (2.0f);
    std::vector<float> trace;
    runGain (gain, 5120, &trace);
    EXPECT_NEAR (trace[2399], 1.5f, 1e-3f);
    EXPECT_NE (trace[4798], 2.0f);
    for (size_t i = 4799; i < trace.size(); ++i)
        ASSERT_EQ (trace[i], 2.0f) << i;

    // The same target again starts no ramp; a target of exactly 1 touches nothing.
    gain.setTargetValue (2.0f);
    std::vector<float> x (16, 0.25f);
    gain.process (16, x.data());
    EXPECT_FALSE (gain.isRamping());
    EXPECT_EQ (x[0], 0.5f);
    KVAmpGain unity;
    std::vector<float> y (16, 0.123f);
    unity.process (16, y.data());
    EXPECT_EQ (y[7], 0.123f);
}

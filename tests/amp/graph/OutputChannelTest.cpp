#include "amp/graph/AmpHistory.h"
#include "amp/graph/KVDI.h"
#include "amp/graph/Panning.h"

#include <gtest/gtest.h>

namespace
{
    /** Runs one frame through a channel: preprocess, then mix into silence. */
    std::vector<float> frame (KVDI& channel, int n, float input, std::vector<float>* right = nullptr)
    {
        std::vector<float> inL ((size_t) n, input), inR ((size_t) n, input);
        const float* const in[2] = { inL.data(), inR.data() };
        channel.preprocess (n, in);
        std::vector<float> mixL ((size_t) n, 0.0f), mixR ((size_t) n, 0.0f);
        float* const mix[2] = { mixL.data(), mixR.data() };
        channel.process (n, mix);
        if (right != nullptr)
            *right = mixR;
        return mixL;
    }
}

TEST (OutputChannels, FadesInLinearlyAndOutAlongTheDecibelTable)
{
    KVDI channel;
    EXPECT_EQ (frame (channel, 64, 1.0f)[10], 0.0f);
    EXPECT_FALSE (channel.isActive());

    channel.setOn (true);
    std::vector<float> out;
    for (int b = 0; b < 10; ++b)
    {
        const auto f = frame (channel, 512, 1.0f);
        out.insert (out.end(), f.begin(), f.end());
    }
    for (int i : { 0, 1, 2205, 4409 })
        EXPECT_FLOAT_EQ (out[(size_t) i], (float) i * (float) (1.0 / 4409)) << i;
    EXPECT_FLOAT_EQ (out[4410], 1.0f);   // knob 5 is unity up to float rounding

    channel.setOn (false);
    std::vector<float> down;
    for (int b = 0; b < 9; ++b)
    {
        const auto f = frame (channel, 512, 1.0f);
        down.insert (down.end(), f.begin(), f.end());
    }
    EXPECT_FLOAT_EQ (down[0], 1.0f);
    EXPECT_NEAR (20 * std::log10 (down[2205]), -90.0, 0.05);
    for (size_t i = 4410; i < down.size(); ++i)
        ASSERT_EQ (down[i], 0.0f) << i;
    frame (channel, 512, 1.0f);
    EXPECT_FALSE (channel.isActive());
}

TEST (OutputChannels, VolumePanAndKnobCurves)
{
    MixableChannelGain gain;
    struct Case { float in, out; };
    for (const auto& c : { Case { 3.0f, 2.0f }, Case { -1.0f, 0.0f }, Case { 0.5f, 0.5f } })
    {
        gain.adjustVolume (c.in);
        EXPECT_EQ (gain.getVolumeTarget(), c.out);
    }
    EXPECT_NEAR (VolCtrl::knobToDb (5.0f, 0, 2), 0.0f, 1e-5f);
    EXPECT_NEAR (VolCtrl::knobToDb (0.1f, 0, 2), -33.0f, 1e-4f);
    EXPECT_NEAR (VolCtrl::knobToDb (10.0f, 0, 2), 2.0f, 1e-6f);

    struct Pan { float pan, left, right; };
    for (const auto& p : { Pan { -50, 1.0f, 0.5f }, Pan { 100, 0.0f, 1.0f }, Pan { 0, 1, 1 }, Pan { 250, 0.0f, 1.0f } })
    {
        const float clamped = std::clamp (p.pan, -100.0f, 100.0f);
        EXPECT_EQ (Panning::leftTargetFor (clamped), p.left) << p.pan;
        EXPECT_EQ (Panning::rightTargetFor (clamped), p.right) << p.pan;
    }
    Panning pan;
    pan.setPan (250);
    EXPECT_EQ (pan.getPan(), 100.0f);
}

TEST (OutputChannels, DirectChannelDelayPolarityAndMeters)
{
    KVDI channel;
    channel.setSampleRate (44100);
    channel.setOn (true);
    for (int b = 0; b < 10; ++b)
        frame (channel, 512, 0.0f);   // the fade-in passes

    channel.setDelaySeconds (0.01f);
    std::vector<float> in (1024, 0.0f);
    in[0] = 1.0f;
    std::vector<float> out;
    for (int b = 0; b < 2; ++b)
    {
        const float* const ch[2] = { in.data() + b * 512, in.data() + b * 512 };
        channel.preprocess (512, ch);
        std::vector<float> mixL (512, 0.0f), mixR (512, 0.0f);
        float* const mix[2] = { mixL.data(), mixR.data() };
        channel.process (512, mix);
        out.insert (out.end(), mixL.begin(), mixL.end());
    }
    EXPECT_FLOAT_EQ (out[441], 1.0f);
    EXPECT_EQ (std::count (out.begin(), out.end(), 0.0f), 1023);

    // Inverting ramps through silence over 0.1 s, then subtracts.
    channel.setDelaySeconds (0.0f);
    channel.setInverted (true);
    std::vector<float> ramp;
    for (int b = 0; b < 10; ++b)
    {
        const auto f = frame (channel, 512, 0.5f);
        ramp.insert (ramp.end(), f.begin(), f.end());
    }
    EXPECT_NEAR (ramp[2205], 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ (ramp.back(), -0.5f);

    // Meters: full scale reads 0 dB, silence -70 dB, one reading per 883 samples.
    channel.setInverted (false);
    channel.meteringOn = true;
    for (int b = 0; b < 12; ++b)
        frame (channel, 512, 1.0f);
    EXPECT_NEAR (channel.getReading (2), 0.0f, 1e-5f);
    for (int b = 0; b < 4; ++b)
        frame (channel, 512, 0.0f);
    EXPECT_NEAR (channel.getReading (3), -70.0f, 1e-3f);

    AmpHistory meter;
    std::vector<float> loud (883, 1.0f);
    meter.meter (0, loud.data(), 882);
    EXPECT_EQ (meter.getReading (0), -70.0f);
    meter.meter (0, loud.data() + 882, 1);
    EXPECT_EQ (meter.getReading (0), 0.0f);
}

TEST (OutputChannels, AMeterRestartedElsewhereForgetsTheWindowItWasIn)
{
    AmpHistory history;
    history.window = 4;
    const std::vector<float> loud (3, 1.0f), quiet (5, 0.01f);
    history.meter (2, loud.data(), (int) loud.size());   // a loud peak, its window not yet full
    history.restartReadings();
    EXPECT_FLOAT_EQ (history.getReading (2), -70.0f);
    history.meter (2, quiet.data(), (int) quiet.size());
    EXPECT_NEAR (history.getReading (2), -40.0f, 0.01f) << "the loud peak before the restart is gone";
}

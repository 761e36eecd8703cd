/*
 * Checks the gain core shared by channels 2 and 3, from its static curves up to whole blocks of
 * audio. The core turns input samples into plate voltages in place, and a Ch3ToneStackNonModern
 * then filters the same buffers. Both carry state from one block to the next, so signals run on
 * across blocks and anything compared needs a core and a stack of its own. The gain knob is a
 * SingleValueControl handed to the core by address.
 */
#include "amp/double/Ch3ToneStackWrappers.h"
#include "amp/double/DualRectifierCh2Ch3Common.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using namespace MesaDouble3CH;

    TEST (DualRectifierCore, ThirdStageInvertsAndMapsGridToPlate)
    {
        // Up to 35.29 the curve is a straight -1.7 times the input (10 gives -17, 35.29 gives
        // -59.993); at 35.3 another piece has taken over and gives -59.07. Negative inputs are
        // squeezed hard, -65 reaching just 3.1.
        const std::pair<float, float> shaper[] = { { 0.0f, 0.0f },      { 10.0f, -17.0f },  { 35.29f, -59.993f },
                                                   { 35.3f, -59.07f },   { -0.5f, 0.455f },  { -1.5f, 0.919f },
                                                   { -10.0f, 1.649f },   { -65.0f, 3.1f } };
        for (const auto& c : shaper)
            EXPECT_NEAR (Ch3V2b::shape (c.first), c.second, 0.01f) << c.first;
        // Zero must come out as -0.0, which EXPECT_NEAR cannot tell from +0.0.
        EXPECT_TRUE (std::signbit (Ch3V2b::shape (0.0f)));

        // Inputs beyond the ends hold the end values, 359.6 and 54.12. Between table points the
        // result is linear: 3.9 lies 0.6 of the way from 3.75 to 4, giving 0.4 * 57.458 + 0.6 *
        // 54.12, about 55.455.
        const std::pair<float, double> plate[] = { { -7.0f, 359.6 }, { -6.5f, 359.6 }, { 0.0f, 211.87 },
                                                   { -0.0f, 211.87 }, { 0.125f, 205.94 }, { 4.0f, 54.12 },
                                                   { 9.0f, 54.12 },   { 3.9f, 0.4 * 57.458 + 0.6 * 54.12 } };
        for (const auto& c : plate)
            EXPECT_NEAR (DualRectifierCh2Ch3Common::plateVoltage (c.first), c.second, 1e-4) << c.first;
    }

    // Every knob setting must leave the core's plate output inside the plate
    // curve's range, and the tone stack behind it finite and bounded.
    TEST (DualRectifierCore, OutputStaysOnThePlateCurveAcrossGainAndLevel)
    {
        for (float rate : { 44100.0f, 48000.0f })
            for (float knob : { 0.0f, 5.0f, 10.0f })
                for (float level : { 0.01f, 1.0f, 20.0f })
                {
                    SCOPED_TRACE (testing::Message() << rate << " Hz, gain " << knob << ", level " << level);
                    // Declared before the core so that it is destroyed after it, since the core is
                    // given its address.
                    SingleValueControl gain (knob);
                    DualRectifierCh2Ch3Common core (rate, &gain, DualRectifierCh2Ch3Common::defaultGainCurve());
                    Ch3ToneStackNonModern stack (rate);
                    std::vector<float> left (512), right (512);
                    double peak = 0.0;
                    for (int block = 0; block < 40; ++block)
                    {
                        for (int i = 0; i < 512; ++i)
                            left[(size_t) i] = right[(size_t) i] =
                                level * (float) std::sin (6.283185307179586 * 330.0 * (block * 512 + i) / rate);
                        float* const channels[2] = { left.data(), right.data() };
                        core.process (512, channels);
                        for (float s : left)
                        {
                            // The limits are the curve's ends, 54.12 and 359.6, widened by 0.01
                            // for float rounding. They must be checked before the stack overwrites
                            // the buffer.
                            ASSERT_GE (s, 54.11f);
                            ASSERT_LE (s, 359.61f);
                        }
                        stack.process (512, channels);
                        for (float s : left)
                        {
                            ASSERT_TRUE (std::isfinite (s));
                            peak = std::max (peak, (double) std::abs (s));
                        }
                    }
                    // The peak includes the very first block, so a start-up jump in the stack
                    // counts too.
                    EXPECT_LT (peak, 400.0);
                }
    }

    // A two-channel block runs the channels' stages sample by sample in turn:
    // each channel must come out exactly as a core given that channel alone,
    // with different signals on the two channels and blocks of any length.
    TEST (DualRectifierCore, EachChannelOfAStereoBlockPlaysAsItsOwnMonoPass)
    {
        for (float knob : { 5.0f, 10.0f })
        {
            SCOPED_TRACE (knob);
            SingleValueControl gain (knob);
            const auto curve = DualRectifierCh2Ch3Common::defaultGainCurve();
            // The three cores share one knob and one curve, so the signals they are fed are the
            // only difference between them.
            DualRectifierCh2Ch3Common stereo (48000.0f, &gain, curve), leftAlone (48000.0f, &gain, curve),
                rightAlone (48000.0f, &gain, curve);
            Ch3ToneStackNonModern stack (48000.0f), leftStack (48000.0f), rightStack (48000.0f);
            // Counts on over all block lengths, so the signals stay continuous while the split
            // changes.
            int frame = 0;
            for (int length : { 512, 37, 1, 511, 300 })
            {
                std::vector<float> left ((size_t) length), right ((size_t) length);
                for (int i = 0; i < length; ++i, ++frame)
                {
                    left[(size_t) i] = 2.0f * (float) std::sin (0.004 * frame) + 0.3f * (float) std::sin (0.05 * frame);
                    right[(size_t) i] = 0.5f * (float) std::sin (0.0071 * frame);
                }
                // Copied before processing, because process() overwrites its input.
                auto leftMono = left, rightMono = right;
                float* const channels[2] = { left.data(), right.data() };
                stereo.process (length, channels);
                stack.process (length, channels);
                leftAlone.process (length, leftMono.data());
                leftStack.process (length, leftMono.data());
                rightAlone.process (length, rightMono.data());
                rightStack.process (length, rightMono.data());
                // Exact equality is intended: a stereo pass must do the same arithmetic in the
                // same order per channel, and state leaking between sides would show up here.
                ASSERT_EQ (left, leftMono) << length;
                ASSERT_EQ (right, rightMono) << length;
            }
        }
    }

    TEST (DualRectifierCore, SilenceRestsAtTheIdlePlateVoltage)
    {
        SingleValueControl gain (10.0f);
        DualRectifierCh2Ch3Common core (44100.0f, &gain, DualRectifierCh2Ch3Common::defaultGainCurve());
        std::vector<float> x (512, 0.0f);
        core.process (512, x.data());
        // The first block is checked from its first sample, so the core must start settled even at
        // full gain. 211.87 is the plate curve's value at grid 0.
        for (float s : x)
            EXPECT_NEAR (s, 211.87f, 0.05f);
        float keep = 1.0f;
        // Zero frames must leave the buffer untouched.
        core.process (0, &keep);
        EXPECT_EQ (keep, 1.0f);
    }
} // namespace

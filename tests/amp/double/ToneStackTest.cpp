/*
 * Runs sines, constants and a short step through the tone stacks and the modern master and
 * compares the results with fixed gains. steadyPeak processes a sine in place and returns the peak
 * of its settled part, which equals the gain because the input amplitude is one. The stacks are
 * fed around their standing voltage, the master around zero. Each sine measurement uses a fresh
 * instance, so no filter state carries over from another frequency.
 */
#include "amp/double/Ch3ToneStackWrappers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr double twoPi = 6.283185307179586;

    /** Peak output amplitude of a block processor for a unit sine riding on
        `offset`, measured after the response has settled. */
    template <typename Stage>
    double steadyPeak (Stage& stage, double rate, double frequency, double offset)
    {
        // At 44100 Hz this gives 66150 samples. The first 44100 let the filters settle, and the
        // peak comes from the other 22050, which hold 25 whole periods at 50 Hz.
        const int total = (int) (rate * 1.5), settle = (int) rate;
        std::vector<float> buffer ((size_t) total);
        for (int i = 0; i < total; ++i)
            buffer[(size_t) i] = (float) (offset + std::sin (twoPi * frequency * i / rate));
        for (int start = 0; start < total; start += 512)
            stage.process (std::min (512, total - start), buffer.data() + start);
        double peak = 0.0;
        // No mean is subtracted, so an offset left in the output would raise the peak and miss the
        // expected gain.
        for (int i = settle; i < total; ++i)
            peak = std::max (peak, std::abs ((double) buffer[(size_t) i]));
        return peak;
    }

    constexpr double standing = MesaDouble3CH::Ch3ToneStack<true>::standingVoltage;

    struct StackCase
    {
        bool modern;
        double frequency;
        double expected;
    };

    TEST (ToneStack, PassesTheVoicingsGainsAt44100)
    {
        const StackCase cases[] = { { false, 50.0, 0.86 }, { false, 1000.0, 0.38 }, { false, 10000.0, 0.61 },
                                    { true, 50.0, 1.14 },  { true, 300.0, 1.64 },   { true, 1000.0, 1.34 },
                                    { true, 10000.0, 0.63 } };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << (c.modern ? "modern " : "non-modern ") << c.frequency << " Hz");
            double peak;
            if (c.modern)
            {
                MesaDouble3CH::Ch3ToneStack<true> stack (44100.0f);
                peak = steadyPeak (stack, 44100.0, c.frequency, standing);
            }
            else
            {
                MesaDouble3CH::Ch3ToneStack<false> stack (44100.0f);
                peak = steadyPeak (stack, 44100.0, c.frequency, standing);
            }
            EXPECT_NEAR (peak, c.expected, 0.01);
        }
    }

    TEST (ToneStack, ConstantInputSettlesToZeroOrTwiceTheOffsetAndEmptyBlockIsUntouched)
    {
        MesaDouble3CH::Ch3ToneStack<false> nonModern (44100.0f);
        MesaDouble3CH::Ch3ToneStack<true> modern (44100.0f);
        // The input sits one above the standing voltage. After one second, in 100 blocks, the
        // non-modern stack has blocked the constant, while the modern one passes it with a gain of
        // two: 1 becomes 2.
        std::vector<float> a (44100, (float) standing + 1.0f), b (44100, (float) standing + 1.0f);
        for (int start = 0; start < 44100; start += 441)
        {
            nonModern.process (441, a.data() + start);
            modern.process (441, b.data() + start);
        }
        EXPECT_NEAR (a.back(), 0.0f, 1e-3f);
        EXPECT_NEAR (b.back(), 2.0f, 1e-3f);

        float untouched = 5.0f;
        modern.process (0, &untouched);
        EXPECT_EQ (untouched, 5.0f);
        EXPECT_NEAR (std::abs (modern.portResistanceOfZa()), 0.63, 0.01);
    }

    TEST (ToneStack, ModernMasterHalvesMidBandAndRollsOffHighs)
    {
        MesaDouble3CH::Ch3MasterModern master (44100.0f);
        EXPECT_NEAR (steadyPeak (master, 44100.0, 1000.0, 0.0), 0.5, 0.005);
        MesaDouble3CH::Ch3MasterModern top (44100.0f);
        EXPECT_NEAR (steadyPeak (top, 44100.0, 20000.0, 0.0), 0.279, 0.01);

        // In phase: the output follows the input's sign at a low frequency.
        MesaDouble3CH::Ch3MasterModern phase (44100.0f);
        // Despite its name this is a constant step, about 1.5 ms long. steadyPeak takes absolute
        // values and would accept an inverted output, so the sign is checked here; 0.4 leaves room
        // below the settled 0.5.
        std::vector<float> ramp (64, 1.0f);
        phase.process (64, ramp.data());
        EXPECT_GT (ramp.back(), 0.4f);
    }

    TEST (ToneStack, StereoWrapperKeepsChannelsIndependentAndMonoRunsOnlyTheFirst)
    {
        MesaDouble3CH::Ch3ToneStackModern pair (44100.0f), reference (44100.0f);
        // The right channel rests at the standing voltage, which must come out as exact zero from
        // the first sample, whatever the left channel plays.
        std::vector<float> left (512), right (512, (float) standing), refLeft (512);
        for (int i = 0; i < 512; ++i)
            left[(size_t) i] = refLeft[(size_t) i] = (float) (standing + std::sin (i * 0.1));
        float* const channels[2] = { left.data(), right.data() };
        pair.process (512, channels);
        reference.process (512, refLeft.data());
        EXPECT_EQ (left, refLeft);
        for (float s : right)
            EXPECT_EQ (s, 0.0f);
        EXPECT_EQ (reference.second.portResistanceOfZa(), pair.second.portResistanceOfZa());
    }
} // namespace

#include "amp/graph/ANModel.h"
#include "amp/graph/AlgebraicClipModel.h"
#include "amp/graph/CMHKModel.h"
#include "amp/graph/CMHKModelARSmooth.h"
#include "amp/graph/CMModelARSmooth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    float through (AmpProcessor& model, float x)
    {
        model.process (1, &x);
        return x;
    }
}

TEST (Waveshapers, StaticCurves)
{
    struct Case { float in, out; };
    AlgebraicClipModel algebraic;
    algebraic.setDist (0.0f);
    const float drive0 = algebraic.getDriveGain();
    EXPECT_NEAR (drive0, 0.988592f, 1e-6f);
    for (const auto& c : { Case { 0.1f, 0.099875f }, Case { 0.5f, 0.468506f }, Case { 1, 0.757353f },
                           Case { 2, 0.934151f }, Case { 10, 0.988657f }, Case { 100, 0.979889f } })
        EXPECT_NEAR (AlgebraicClipModel::shape (c.in), c.out, 2e-6f) << c.in;
    EXPECT_NEAR (AlgebraicClipModel::driveFor (0.5f), 13.4268f, 1e-3f);
    EXPECT_NEAR (AlgebraicClipModel::driveFor (1.0f), 182.3594f, 1e-3f);
    algebraic.setDist (1.0f);
    EXPECT_NEAR (through (algebraic, 0.01f), 0.920312f, 2e-6f);
    EXPECT_EQ (AlgebraicClipModel::shape (std::numeric_limits<float>::infinity()), -0.9999f);

    ANModel an;
    for (const auto& c : { Case { 0.5f, 0.333333f }, Case { 1, 0.5f }, Case { -3, -0.75f } })
        EXPECT_NEAR (through (an, c.in), c.out, 1e-6f);
}

TEST (Waveshapers, AlgebraicClipperPlaysTheCurveWithinMinus120Db)
{
    // The bass-boost drive (182 times) over a decaying tone with noise, from
    // full scale down to silence, in uneven blocks: every sample within 1e-6
    // of the curve worked in double precision with the same exponents; the
    // ends keep their values: silence and the smallest inputs pass as they
    // are, and the inputs no drive reaches take the curve as written.
    AlgebraicClipModel clipper;
    clipper.setDist (1.0f);
    const double drive = clipper.getDriveGain();
    const auto curve = [] (double x)
    { return x / std::pow (std::pow (std::abs (x), (double) 2.505f) + 1.0, (double) 0.40096232f); };

    std::vector<float> input (6000);
    juce::Random random (3);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (float) (std::exp (-0.004 * (double) i)
                            * (0.9 * std::sin (0.05 * (double) i) + 0.1 * (random.nextDouble() - 0.5)));
    const float ends[] = { 0.0f, -0.0f, 1.0e-35f, -3.0e-33f, 1.0e20f, -1.0e20f, std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN() };
    std::vector<float> output (input);
    std::copy (std::begin (ends), std::end (ends), output.begin() + 37);   // amid a group of lanes
    const std::vector<float> played (output);
    const int blocks[] = { 1, 3, 17, 512, 5, 64, 999 };
    size_t at = 0;
    for (int b = 0; at < output.size(); ++b)
    {
        const int n = (int) std::min ((size_t) blocks[b % 7], output.size() - at);
        clipper.process (n, output.data() + at);
        at += (size_t) n;
    }
    for (size_t i = 0; i < output.size(); ++i)
    {
        if (i >= 37 && i < 37 + std::size (ends))
            continue;
        ASSERT_NEAR (output[i], curve (drive * (double) played[i]), 1.0e-6) << "sample " << i;
    }
    // Driven by 182: the tiny inputs pass exactly, the huge ones and
    // infinity reach the curve's written limits.
    EXPECT_EQ (output[37], 0.0f);
    EXPECT_EQ (output[38], 0.0f);
    EXPECT_EQ (output[39], (float) (1.0e-35f * (float) drive));
    EXPECT_EQ (output[40], (float) (-3.0e-33f * (float) drive));
    EXPECT_EQ (output[41], 0.0f);    // the power overflows: x / inf
    EXPECT_EQ (output[42], -0.0f);
    EXPECT_EQ (output[43], -0.9999f);
    EXPECT_EQ (output[44], -0.9999f);
}

TEST (Waveshapers, SoftKneeLimiterTable)
{
    CMModel limiter (-3.0f);
    struct Case { float in, out, tolerance; };
    const Case cases[] = {
        { 1.0f, 0.707946f, 1e-6f }, { -1.0f, -0.707946f, 1e-6f }, { 4.0f, 0.707946f, 1e-6f },
        { 0.707946f, 0.634178f, 2e-6f }, { 0.251189f, 0.248147f, 2e-6f }, { 0.001f, 0.001f, 0.0f },
        { 0.0005f, 0.0005f, 0.0f }, { 0.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (through (limiter, c.in), c.out, c.tolerance) << c.in;

    CMModel open (0.0f);
    EXPECT_EQ (through (open, 3.0f), 3.0f);
    open.setThreshold (-6.0f);
    EXPECT_NEAR (through (open, 1.0f), 0.501187f, 1e-6f);
    open.setThreshold (-3.0f);    // two changes before the next block: the last one plays
    open.setThreshold (-12.0f);
    EXPECT_NEAR (through (open, 1.0f), 0.251189f, 1e-6f);
    open.setThreshold (2.0f);
    EXPECT_EQ (through (open, 3.0f), 3.0f);
}

TEST (Waveshapers, SoftKneeLimitersShapeAsIfEachBuiltItsOwnTable)
{
    // Limiters made with a threshold seen before reuse its table; each must
    // still shape exactly like one whose table was sampled for it alone (a
    // threshold change builds its table afresh), in any order of thresholds.
    for (const float threshold : { -3.0f, -9.0f, -3.0f, -6.0f, -9.0f, -0.5f, -12.0f, -6.0f })
    {
        CMModel shared (threshold);
        CMModel alone (0.0f);
        alone.setThreshold (threshold);
        for (int i = 0; i <= 200; ++i)
        {
            const float in = 0.0005f * std::pow (3000.0f, (float) i / 200.0f);
            EXPECT_EQ (through (shared, in), through (alone, in)) << threshold << " dB at " << in;
        }
    }
}

TEST (Waveshapers, HardClipperRampsAndEnvelopeLimiters)
{
    CMHKModel clip (-15.0f);
    clip.setSampleRate (176400);
    EXPECT_EQ (clip.getThresholdRampLength(), 35280);
    float l[2] = { 0.5f, -0.5f }, r[2] = { 0.1f, -0.9f };
    float* const ch[2] = { l, r };
    clip.process (2, ch);
    EXPECT_FLOAT_EQ (l[0], 0.17782794f);
    EXPECT_FLOAT_EQ (l[1], -0.17782794f);
    EXPECT_FLOAT_EQ (r[0], 0.1f);

    struct RateCase { float rate; int length; };
    for (const auto& c : { RateCase { 44100, 8820 }, RateCase { 48000, 9600 }, RateCase { 96000, 19200 } })
    {
        CMHKModel m (-6.0f);
        m.setSampleRate (c.rate);
        EXPECT_EQ (m.getThresholdRampLength(), c.length);
    }

    // A new limiter limits at its threshold from its first block (before any
    // rate is set); a later change glides over 8820 samples.
    CMHKModelARSmooth smooth (-12.0f, 0.01f, 0.2f, false, 0.0f);
    std::vector<float> x (8820, 1.0f);
    smooth.process ((int) x.size(), x.data());
    EXPECT_NEAR (x[100], 0.251189f, 1e-3f);
    EXPECT_NEAR (x.back(), 0.251189f, 1e-3f);
    smooth.setThreshold (0.0f);
    std::vector<float> y (8820, 1.0f);
    smooth.process ((int) y.size(), y.data());
    EXPECT_NEAR (y[4409], 0.6256f, 0.01f);
    EXPECT_NEAR (y.back(), 1.0f, 1e-3f);

    CMModelARSmooth ar (-6.0f, 0.01f, 0.2f, 20000.0f);
    EXPECT_NEAR (ar.getDetector().attackCoefficient, 0.9931852, 1e-7);
    EXPECT_NEAR (ar.getDetector().releaseCoefficient, 0.2207576, 1e-7);
    CMModelARSmooth slow (-6.0f, 0.015f, 0.1f, 20000.0f);
    EXPECT_NEAR (slow.getDetector().attackCoefficient, 0.9640553, 1e-7);
    EXPECT_NEAR (slow.getDetector().releaseCoefficient, 0.3927813, 1e-7);

    // A constant level of 0.5 settles at the table's gain for -6.02 dB.
    std::vector<float> half (4096, 0.5f);
    ar.process ((int) half.size(), half.data());
    CMModel reference (-6.0f);
    const float expected = through (reference, 0.5f);
    EXPECT_NEAR (half.back(), expected, 2e-3f);
}

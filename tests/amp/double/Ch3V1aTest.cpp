#include "amp/double/Ch3V1a.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using MesaDouble3CH::Ch3V1a;

    struct OperatingPoint
    {
        float rate;
        double ak, bk, ap;
    };

    // Cathode waves as the stage's documented operating point; the plate
    // wave follows the coupling network with the output pot at 0.9 of its
    // travel (the tabled plate waves of an older network put it at 0.09,
    // which would leave the next stage 20 dB short of the drive its clipper
    // is shaped for).
    const OperatingPoint points[] = {
        { 44100.0f, 1.77268, 1.99197, 287.224 },
        { 48000.0f, 1.77353, 1.99112, 286.578 },
        { 88200.0f, 1.77795, 1.98670, 282.350 },
        { 96000.0f, 1.77838, 1.98627, 281.832 },
    };

    TEST (Ch3V1aStage, EmbeddedDocumentsPutTheTriodeAtItsOperatingPoint)
    {
        for (const auto& p : points)
        {
            SCOPED_TRACE (p.rate);
            Ch3V1a stage (p.rate, false);
            EXPECT_NEAR (stage.triode.incident[1], p.ak, 1e-5);
            EXPECT_NEAR (stage.triode.reflected[1], p.bk, 1e-5);
            EXPECT_NEAR (stage.triode.incident[2], p.ap, 1e-3);
            EXPECT_NEAR (0.5 * (stage.triode.incident[1] + stage.triode.reflected[1]), 1.88233, 1e-5);
            EXPECT_NEAR (0.5 * (stage.triode.incident[2] + stage.triode.reflected[2]), 182.938, 1e-3);
            EXPECT_NEAR (std::abs (wdfVoltage (stage.Cp0)), 182.938, 1e-3);
            EXPECT_EQ (stage.Ro.R, 225000.0);
            EXPECT_EQ (stage.Roc.R, 25000.0);

            std::vector<float> silence (4096, 0.0f);
            stage.process ((int) silence.size(), silence.data());
            for (float s : silence)
                ASSERT_NEAR (s, 0.0f, 1e-4f);
        }
    }

    TEST (Ch3V1aStage, NextGridVoltageIsShapedForGridConduction)
    {
        // Positive swings bend over after a few volts and then rise with
        // slope 1/27; negative swings bend later and hold at -21 past -30.
        const std::pair<double, float> cases[] = { { 0.0, 0.0f },      { 30.0, 4.0f },     { 45.0, 4.5556f },
                                                   { -30.0, -21.0f }, { -30.5, -21.0f }, { -100.0, -21.0f } };
        for (const auto& c : cases)
            EXPECT_NEAR (Ch3V1a::shape (c.first), c.second, 0.03f) << c.first;
        EXPECT_LT (Ch3V1a::shape (3.0), 3.0f);
        EXPECT_GT (Ch3V1a::shape (-3.0), -3.0f);
        EXPECT_TRUE (std::signbit (Ch3V1a::shape (-0.0)) || Ch3V1a::shape (-0.0) == 0.0f);
        // Monotonic through both knees.
        float last = Ch3V1a::shape (-40.0);
        for (double v = -39.9; v < 40.0; v += 0.1)
        {
            const float y = Ch3V1a::shape (v);
            ASSERT_GE (y, last) << v;
            last = y;
        }
    }

    TEST (Ch3V1aStage, ASineGivesABoundedAsymmetricOutput)
    {
        Ch3V1a stage (48000.0f, false);
        std::vector<float> x (48000);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = (float) (4.0 * std::sin (6.283185307179586 * 220.0 * (double) i / 48000.0));
        for (size_t start = 0; start < x.size(); start += 512)
            stage.process ((int) std::min<size_t> (512, x.size() - start), x.data() + start);
        float lo = 0.0f, hi = 0.0f;
        for (size_t i = 24000; i < x.size(); ++i)
        {
            ASSERT_TRUE (std::isfinite (x[i]));
            lo = std::min (lo, x[i]);
            hi = std::max (hi, x[i]);
        }
        EXPECT_GE (lo, -21.0f);
        EXPECT_LT (hi, 8.0f);
        EXPECT_LT (lo, -5.0f);   // a hard-driven stage swings far more below than above
        EXPECT_GT (hi, 1.0f);
    }

    // The stage's plate network lies beyond its table, so it solves every
    // sample: each solve starts from a current predicted from the last
    // samples. Its output must be what a start from the last sample's
    // current (as before) gives, far under anything audible.
    TEST (Ch3V1aStage, PredictedSolvesPlayAsSolvesFromTheLastSample)
    {
        struct Case
        {
            float rate;
            double drive;
        };
        for (const auto& c : { Case { 44100.0f, 0.3 }, Case { 48000.0f, 0.3 }, Case { 48000.0f, 4.0 }, Case { 96000.0f, 1.0 } })
        {
            Ch3V1a stage (c.rate, false), restarted (c.rate, false);
            const int length = (int) c.rate / 4;
            std::vector<float> x ((size_t) length), reference ((size_t) length);
            for (int i = 0; i < length; ++i)
            {
                const double t = (double) i / (double) c.rate;
                x[(size_t) i] = (float) (c.drive * std::exp (-6.0 * t)
                                         * (std::sin (6.283185307179586 * 110.0 * t) + 0.5 * std::sin (6.283185307179586 * 331.0 * t)
                                            + 0.25 * std::sin (6.283185307179586 * 1763.0 * t)));
            }
            for (int i = 0; i < length; ++i)
            {
                restarted.solver.previousIp = restarted.solver.earlierIp = restarted.solver.ip;
                reference[(size_t) i] = Ch3V1a::shape (restarted.tick ((double) x[(size_t) i]));
            }
            for (int start = 0; start < length; start += 512)
                stage.process (std::min (512, length - start), x.data() + start);

            float peak = 0.0f, difference = 0.0f;
            for (int i = 0; i < length; ++i)
            {
                peak = std::max (peak, std::abs (reference[(size_t) i]));
                difference = std::max (difference, std::abs (x[(size_t) i] - reference[(size_t) i]));
            }
            EXPECT_GT (peak, 0.1f) << c.rate << " " << c.drive;
            EXPECT_LT (difference, 1e-5f * peak) << c.rate << " " << c.drive;   // -100 dB
        }
    }
} // namespace

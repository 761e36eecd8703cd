#include "amp/graph/CMModelARSmooth.h"
#include "amp/graph/FastDecibels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
    double libraryDecibels (double x) { return 20.0 * std::log10 (x); }

    // The error allowed: a gain off by 5e-13 of itself in the limiter's
    // table, far below a float's resolution, plus the rounding of the level.
    double tolerance (double x) { return 4e-12 + 1e-15 * std::abs (libraryDecibels (x)); }
}

TEST (FastDecibels, MatchesTheLibraryLogarithm)
{
    const double sqrtTwo = std::sqrt (2.0);
    const double points[] = {
        1.0, 0.5, 2.0, 0.001, 0.0010000000474974513, 0.1, 0.999999, 1.000001,
        sqrtTwo, std::nextafter (sqrtTwo, 0.0), std::nextafter (sqrtTwo, 2.0),   // where the mantissa folds
        1.0 / sqrtTwo, std::nextafter (1.0, 0.0), std::nextafter (1.0, 2.0),
        std::numeric_limits<double>::min(), 1e-300, 1e300, std::numeric_limits<double>::max(),
    };
    for (double x : points)
        EXPECT_NEAR (FastDecibels::fromGain (x), libraryDecibels (x), tolerance (x)) << x;
    EXPECT_EQ (FastDecibels::fromGain (1.0), 0.0);
    EXPECT_EQ (FastDecibels::fromGain (0.25), libraryDecibels (0.25)) << "powers of two are exact";

    // Levels spread over the limiters' range and well beyond it.
    std::mt19937_64 random (7);
    std::uniform_real_distribution<double> exponent (-12.0, 3.0);
    double worst = 0.0, worstAt = 0.0;
    for (int i = 0; i < 200000; ++i)
    {
        const double x = std::pow (10.0, exponent (random));
        const double excess = std::abs (FastDecibels::fromGain (x) - libraryDecibels (x)) - tolerance (x);
        if (excess > worst)
            worst = excess, worstAt = x;
    }
    EXPECT_EQ (worst, 0.0) << "beyond the tolerance at " << worstAt;
}

namespace
{
    // The envelope limiter as it stood with the library logarithm: the same
    // detector and table, one sample at a time.
    void referenceLimit (std::vector<float>& x, double& e, const AmpPeakDetector& detector, const LimiterTable& t)
    {
        for (auto& s : x)
        {
            e = detector.follow (e, std::abs ((double) s));
            if (e >= 1.0)
                s = (float) (s * (t.clipLevel / e));
            else if (e > CMModel::minValue_ && t.valid)
                s = (float) (s * t.gainAt (std::max (-100.0, 20.0 * std::log10 (e))));
        }
    }

    // Plucks at levels from -50 dB to past full scale, each a decaying pair
    // of partials, with silence between some of them.
    std::vector<float> plucks (double rate, int count, int seed)
    {
        std::mt19937 random ((unsigned) seed);
        std::uniform_real_distribution<double> level (-50.0, 6.0), pitch (80.0, 900.0);
        std::vector<float> x;
        for (int k = 0; k < count; ++k)
        {
            const double a = std::pow (10.0, level (random) / 20.0), f = pitch (random);
            const int length = (int) (rate * (k % 3 == 0 ? 0.25 : 0.12));
            for (int i = 0; i < length; ++i)
            {
                const double t = i / rate;
                x.push_back ((float) (a * std::exp (-6.0 * t) * (std::sin (6.283185307 * f * t) + 0.4 * std::sin (6.283185307 * 3.01 * f * t))));
            }
            if (k % 5 == 4)
                x.insert (x.end(), (size_t) (rate * 0.2), 0.0f);
        }
        return x;
    }
}

TEST (FastDecibels, EnvelopeLimiterStaysAtRoundingOfTheLibraryLogarithm)
{
    struct Case { float thresholdDb, attack, release, lowpassHz; double rate; };
    const Case cases[] = {
        { -6.0f, 0.12f, 1.2f, 3000.0f, 96000.0 },    // slow bands of a clean head
        { -9.0f, 0.01f, 0.1f, 3000.0f, 192000.0 },   // fast bands of a driven head
        { -3.0f, 0.1f, 0.2f, 15000.0f, 88200.0 },
    };
    for (const auto& c : cases)
    {
        CMModelARSmooth limiter (c.thresholdDb, c.attack, c.release, c.lowpassHz);
        limiter.setSampleRate ((float) c.rate);
        const LimiterTable table = limiter.currentTable();
        AmpPeakDetector detector (c.attack, c.release);
        detector.setSampleRate (c.rate);
        KVAmpFilter lowpass;
        lowpass.createLPF (44100.0f, c.lowpassHz, 1.0f, 2);
        lowpass.setSampleRate ((float) c.rate);

        std::vector<float> left = plucks (c.rate, 40, 1), right = plucks (c.rate, 40, 2);
        const size_t n = std::min (left.size(), right.size());
        left.resize (n);
        right.resize (n);
        std::vector<float> refLeft = left, refRight = right;
        double eLeft = 0.0, eRight = 0.0;
        referenceLimit (refLeft, eLeft, detector, table);
        referenceLimit (refRight, eRight, detector, table);
        float* const ref[2] = { refLeft.data(), refRight.data() };
        float* const out[2] = { left.data(), right.data() };
        for (size_t i = 0; i < n; i += 1024)
        {
            const int block = (int) std::min<size_t> (1024, n - i);
            float* const r[2] = { ref[0] + i, ref[1] + i };
            float* const o[2] = { out[0] + i, out[1] + i };
            lowpass.getFilter()->process (block, r);
            limiter.process (block, o);
        }

        float peak = 0.0f, worst = 0.0f;
        for (size_t i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                peak = std::max (peak, std::abs (ref[ch][i]));
                worst = std::max (worst, std::abs (out[ch][i] - ref[ch][i]));
            }
        ASSERT_GT (peak, 0.1f);
        EXPECT_LE (worst, 1e-6f * peak) << c.thresholdDb << " dB at " << c.rate;
    }
}

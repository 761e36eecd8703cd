/*
 * Checks the biquad designs by number and by measurement: coefficients made for a type, frequency,
 * Q and gain are compared with a table, then the running filter's gain is measured and set beside
 * its display curve. A test prepares a BiquadFilter first, then reads its per-channel sections or
 * processes audio in place. The last test uses such a filter merely as a designer, handing its
 * coefficients to the smoothed stereo biquad, which is stepped frame by frame.
 */
#include "amp/graph/BiquadFilter.h"
#include "amp/graph/SmoothedRBJBiquadStereo.h"
#include "amp/AmpTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    struct CookbookCase
    {
        RBJFilterType type;
        float freq, q, gainDb;
        double b0, b1, b2, a1, a2;
        // An entry with hz 0 marks an unused slot, so the array can keep its fixed size of two.
        struct Probe { double hz, db, tolerance; } probes[2];
    };

    const CookbookCase cookbook[] = {
        { RBJFilterType::Peak, 1000, 1, 6, 1.0487046722, -1.8828536108, 0.8534222918, -1.8828536108, 0.9021269640,
          { { 1000, 6.00, 0.01 }, { 0, 0, 0 } } },
        { RBJFilterType::LowShelf, 100, 1, 6, 1.0035029833, -1.9829758649, 0.9797572071, -1.9830467775, 0.9831892778,
          { { 100, 3.00, 0.01 }, { 10, 5.9994, 0.003 } } },
        { RBJFilterType::HighShelf, 5000, 1, -6, 0.5923262720, -0.5233755344, 0.1854739546, -1.1708811345, 0.4253058266,
          { { 5000, -3.00, 0.01 }, { 0, 0, 0 } } },
        { RBJFilterType::HighPass, 100, 1, 0, 0.9899759176, -1.9799518353, 0.9899759176, -1.9798513524, 0.9800523181,
          { { 100, -3.01, 0.01 }, { 10, -40.0, 0.05 } } },
        { RBJFilterType::LowPass, 5000, 1, 0, 0.0831596169, 0.1663192338, 0.0831596169, -1.0351680598, 0.3678065273,
          { { 5000, -3.01, 0.01 }, { 0, 0, 0 } } },
    };
}

TEST (BiquadFilter, CookbookCoefficientsAndMeasuredResponses)
{
    for (const auto& c : cookbook)
    {
        BiquadFilter filter (2);
        filter.prepare (c.type, 44100, c.freq, c.q, c.gainDb);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& s = filter.getSection (ch);
            EXPECT_NEAR (s.b0, c.b0, 1e-9) << (int) c.type;
            EXPECT_NEAR (s.b1, c.b1, 1e-9) << (int) c.type;
            EXPECT_NEAR (s.b2, c.b2, 1e-9) << (int) c.type;
            EXPECT_NEAR (s.a1, c.a1, 1e-9) << (int) c.type;
            EXPECT_NEAR (s.a2, c.a2, 1e-9) << (int) c.type;
        }
        for (const auto& p : c.probes)
        {
            if (p.hz == 0)
                continue;
            // Clears what the previous probe left in the recursion, which would otherwise ring
            // into this measurement.
            filter.reset();
            const double measured = amptest::measureGainDb ([&] (int n, float* const* ch) { filter.process (n, ch); },
                                                            44100, p.hz);
            EXPECT_NEAR (measured, p.db, p.tolerance) << (int) c.type << " at " << p.hz;
            // The display curve is single precision: coarser deep in a stop band.
            EXPECT_NEAR (filter.magnitudeResponse ((float) (p.hz / 44100 * 6.2831855)), p.db, p.tolerance + 0.2);
        }
    }
}

TEST (BiquadFilter, InvalidDesignsKeepThePreviousFilter)
{
    BiquadFilter filter (2);
    EXPECT_EQ (filter.magnitudeResponse (0.1f), -100.0f);   // unprepared: all zero
    // A q of 1 maps to a Q of about 0.7071, which is why the pass types above measure -3.01 dB at
    // their corner.
    EXPECT_FLOAT_EQ (filter.convertQ (1.0f), 0.707099974155426f);

    filter.prepare (RBJFilterType::Peak, 44100, 1000, 1, 6);
    // A copy, since the prepare calls below work on the section this is read from.
    const RBJBiquad before = filter.getSection (0);
    struct Bad { RBJFilterType type; float rate, freq, q; };
    const Bad bad[] = {
        { RBJFilterType::LowPass, 0, 1000, 1 }, { RBJFilterType::LowPass, -44100, 1000, 1 },
        { RBJFilterType::LowPass, 44100, -1, 1 }, { RBJFilterType::LowPass, 44100, 1000, 0 },
        { (RBJFilterType) 7, 44100, 1000, 1 }, { (RBJFilterType) -1, 44100, 1000, 1 },
    };
    for (const auto& b : bad)
    {
        filter.prepare (b.type, b.rate, b.freq, b.q, 3);
        const auto& s = filter.getSection (1);
        // Channel 1 is compared with the copy from channel 0, which works because a prepare gives
        // both channels the same coefficients.
        EXPECT_EQ (s.b0, before.b0);
        EXPECT_EQ (s.a2, before.a2);
    }

    // A peak at 0 dB is unity for any Q.
    for (float q : { 0.3f, 1.0f, 8.0f })
    {
        filter.prepare (RBJFilterType::Peak, 48000, 700, q, 0);
        const auto& s = filter.getSection (0);
        // With no gain the numerator and denominator are the same polynomial, so b1 equals a1 and
        // b2 equals a2 while b0 divides out to 1.
        EXPECT_DOUBLE_EQ (s.b1, s.a1);
        EXPECT_NEAR (s.b0, 1.0, 1e-15);
        EXPECT_NEAR (s.b2, s.a2, 1e-15);
    }
}

TEST (BiquadFilter, ChannelsShareCoefficientsButNotStateAndPrepareKeepsState)
{
    BiquadFilter filter (2);
    filter.prepare (RBJFilterType::LowPass, 44100, 500, 1, 0);
    std::vector<float> left (64, 1.0f), right (64, 0.0f);
    float* const ch[2] = { left.data(), right.data() };
    filter.process (64, ch);
    EXPECT_GT (left[63], 0.1f);
    // Exactly zero: nothing leaks over from the left channel, and silence in stays silence out.
    EXPECT_EQ (right[63], 0.0f);

    const double out1 = filter.getSection (0).out1;
    filter.prepare (RBJFilterType::LowPass, 44100, 800, 1, 0);
    // Retuning from 500 to 800 Hz swaps coefficients under a running signal; clearing out1 here
    // would make the output jump.
    EXPECT_EQ (filter.getSection (0).out1, out1);

    std::vector<float> freqs { 0.01f, 0.1f, 1.0f }, db;
    filter.calculateMagnitudeResponse (freqs, db);
    ASSERT_EQ (db.size(), 3u);
    for (size_t i = 0; i < freqs.size(); ++i)
        EXPECT_EQ (db[i], filter.magnitudeResponse (freqs[i]));
    // An empty frequency list has to empty db too, which still holds the three values from the
    // call before.
    filter.calculateMagnitudeResponse ({}, db);
    EXPECT_TRUE (db.empty());
}

TEST (SmoothedRBJBiquad, RampsLandExactlyOnTheTargets)
{
    SmoothedRBJBiquadStereo filter;
    float l = 0.25f, r = -0.5f;
    filter.processFrame (l, r);
    EXPECT_EQ (l, 0.25f);   // zero mix: the input unchanged
    EXPECT_EQ (r, -0.5f);

    BiquadFilter design (1);
    design.prepare (RBJFilterType::LowPass, 44100, 2000, 1, 0);
    const auto& d = design.getSection (0);
    filter.setTargetCoefficients (d.b0, d.b1, d.b2, d.a1, d.a2);
    filter.setTargetMix (1.0f);
    // The ramps take 4410 frames, 100 ms at 44100 Hz: after 4409 b0 is still short of its target,
    // and one more frame lands on it.
    for (int i = 0; i < 4409; ++i)
    {
        float a = 0.0f, b = 0.0f;
        filter.processFrame (a, b);
    }
    EXPECT_NE (filter.b0Ramp.getCurrentValue(), d.b0);
    float a = 0.0f, b = 0.0f;
    filter.processFrame (a, b);
    // Compared for equality because the last step has to set the target itself; a sum of 4410
    // increments could end a rounding error away.
    EXPECT_EQ (filter.b0Ramp.getCurrentValue(), d.b0);
    EXPECT_EQ (filter.a2Ramp.getCurrentValue(), d.a2);
    EXPECT_EQ (filter.mix.getCurrentValue(), 1.0f);

    // reset silences the mix at once and keeps the coefficients.
    filter.reset();
    l = 0.5f;
    r = 0.5f;
    filter.processFrame (l, r);
    EXPECT_EQ (l, 0.5f);
    EXPECT_EQ (filter.b0Ramp.getCurrentValue(), d.b0);
}

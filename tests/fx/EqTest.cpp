#include "fx/KVEQV1.h"
#include "amp/graph/BiquadFilter.h"

#include "support/AllocationGate.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <complex>
#include <iostream>
#include <sstream>
#include <thread>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

/** Runs silence until no hand-over is left. */
void settle (KVEQV1& eq)
{
    std::vector<float> l (512, 0.0f), r (512, 0.0f);
    float* channels[2] = { l.data(), r.data() };
    for (int i = 0; i < 100 && eq.getSwitchingState() != 0; ++i)
    {
        juce::dsp::AudioBlock<float> block (channels, 2, 512);
        eq.process (block);
    }
    ASSERT_EQ (eq.getSwitchingState(), 0);
}

/** A sine through the EQ, frame by frame amplitude out over in at each frame. */
std::vector<float> runSine (KVEQV1& eq, double frequency, int frames, double rate = 44100.0)
{
    std::vector<float> out ((size_t) frames);
    std::vector<float> l (512), r (512);
    float* channels[2] = { l.data(), r.data() };
    for (int start = 0; start < frames; start += 512)
    {
        const int n = std::min (512, frames - start);
        for (int i = 0; i < n; ++i)
            l[(size_t) i] = r[(size_t) i] = (float) std::sin (twoPi * frequency * (start + i) / rate);
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) n);
        eq.process (block);
        std::copy (l.begin(), l.begin() + n, out.begin() + start);
    }
    return out;
}

double peakDb (const std::vector<float>& v, int from, int to)
{
    float peak = 0.0f;
    for (int i = from; i < to; ++i)
        peak = std::max (peak, std::abs (v[(size_t) i]));
    return 20.0 * std::log10 (peak);
}

/** A 1000 Hz sine through the EQ block by block, its phase running on. */
struct SineBlocks
{
    static constexpr int size = 256;
    KVEQV1& eq;
    long long frame = 0;
    std::vector<float> left = std::vector<float> (size), right = std::vector<float> (size);

    /** Runs one block; its peak level in dB. */
    double next()
    {
        for (int i = 0; i < size; ++i)
            left[(size_t) i] = right[(size_t) i] = (float) std::sin (twoPi * 1000.0 * (double) (frame + i) / 44100.0);
        frame += size;
        float* channels[2] = { left.data(), right.data() };
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) size);
        eq.process (block);
        return peakDb (left, 0, size);
    }
};

/** Keeps the EQ's log lines out of a test's output while it lives. */
struct QuietLog
{
    std::ostringstream sink;
    std::streambuf* saved = std::cerr.rdbuf (sink.rdbuf());
    ~QuietLog() { std::cerr.rdbuf (saved); }
};

/** The steady gain in dB of a tone of the given frequency through the EQ:
    0.3 s to settle, then the tone's amplitude fitted (least squares on sine
    and cosine) over the next 0.2 s. */
double toneGainDb (KVEQV1& eq, double hz, double rate)
{
    const int skip = (int) (0.3 * rate), fit = (int) (0.2 * rate);
    const auto out = runSine (eq, hz, skip + fit, rate);
    double ss = 0.0, cc = 0.0, sc = 0.0, ys = 0.0, yc = 0.0;
    for (int i = skip; i < skip + fit; ++i)
    {
        const double s = std::sin (twoPi * hz * i / rate), c = std::cos (twoPi * hz * i / rate), y = out[(size_t) i];
        ss += s * s; cc += c * c; sc += s * c; ys += y * s; yc += y * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    return 20.0 * std::log10 (std::hypot (a, b));
}

constexpr double halfPowerDb = -3.0103;

double responseDb (KVEQV1& eq, int band, double hz)
{
    std::vector<float> db;
    eq.getBandResponse (band, { (float) (twoPi * hz / 44100.0) }, db);
    return db[0];
}
} // namespace

TEST (EqBands, MagnitudeAtTheBandCentreByRunningTheFilters)
{
    // The cuts are checked against their own design's response (and its
    // slope); the cookbook bands against their closed form.
    const double designed = 1000.0;   // marker: expect the band's reported response
    struct Case { int type; float frequency, q, gain; int order; double measureAt, expectedDb; };
    const Case cases[] = {
        { 2, 1000.0f, 1.0f, 6.0f, 2, 1000.0, 6.0 },     // peak: its gain at its centre
        { 2, 3000.0f, 2.0f, -9.0f, 2, 3000.0, -9.0 },
        { 1, 200.0f, 1.0f, 6.0f, 2, 30.0, 6.0 },        // low shelf: its gain well below
        { 3, 5000.0f, 1.0f, -6.0f, 2, 18000.0, -6.0 },  // high shelf: its gain well above
        { 4, 1000.0f, 1.0f, 0.0f, 4, 1000.0, designed },
        { 0, 1000.0f, 1.0f, 0.0f, 2, 1000.0, designed },
        { 4, 1000.0f, 1.0f, 0.0f, 2, 4000.0, designed },
        { 4, 1000.0f, 1.0f, 0.0f, 6, 4000.0, designed },
    };
    for (const auto& c : cases)
    {
        KVEQV1 eq;
        eq.setParam (0, eqType, (float) c.type);
        eq.setParam (0, eqFrequency, c.frequency);
        eq.setParam (0, eqQ, c.q);
        eq.setParam (0, eqGain, c.gain);
        eq.setParam (0, eqOrder, (float) c.order);
        settle (eq);
        double expected = c.expectedDb;
        if (expected == designed)
        {
            std::vector<float> db;
            eq.getBandResponse (0, { (float) (twoPi * c.measureAt / 44100.0) }, db);
            expected = db[0];
        }
        const auto out = runSine (eq, c.measureAt, 44100);
        EXPECT_NEAR (peakDb (out, 22050, 44100), expected, 0.15)
            << "type " << c.type << " order " << c.order << " at " << c.measureAt << " Hz";
    }
}

TEST (EqBands, AShelfOrPeakAtRestAnswersATonePreciselyAsTheCookbookDesign)
{
    // Each band at rest against a cookbook biquad prepared with the same
    // settings, the two fed the same tone below, at and above the band's
    // frequency: the steady gains agree to a thousandth of a dB.
    auto fittedDb = [] (const std::vector<float>& out, double hz, double rate, int from)
    {
        double ss = 0.0, cc = 0.0, sc = 0.0, ys = 0.0, yc = 0.0;
        for (int i = from; i < (int) out.size(); ++i)
        {
            const double s = std::sin (twoPi * hz * i / rate), c = std::cos (twoPi * hz * i / rate), y = out[(size_t) i];
            ss += s * s; cc += c * c; sc += s * c; ys += y * s; yc += y * c;
        }
        const double det = ss * cc - sc * sc;
        return 20.0 * std::log10 (std::hypot ((ys * cc - yc * sc) / det, (yc * ss - ys * sc) / det));
    };
    struct Case { int type; float frequency, q, gain; };
    const Case cases[] = {
        { 2, 26.0f, 1.0f, 12.0f }, { 2, 650.0f, 0.3f, -18.0f }, { 2, 8000.0f, 8.0f, 12.0f }, { 2, 150.0f, 40.0f, 18.0f },
        { 1, 26.0f, 1.0f, 12.0f }, { 1, 650.0f, 0.3f, -18.0f }, { 1, 8000.0f, 4.0f, 6.0f },
        { 3, 26.0f, 1.0f, -12.0f }, { 3, 650.0f, 2.0f, 18.0f }, { 3, 16000.0f, 0.5f, -6.0f },
    };
    const double rate = 44100.0;
    const int frames = (int) (1.5 * rate), from = (int) (1.0 * rate);
    for (const auto& c : cases)
    {
        KVEQV1 eq;
        eq.setParam (0, eqType, (float) c.type);
        eq.setParam (0, eqFrequency, c.frequency);
        eq.setParam (0, eqQ, c.q);
        eq.setParam (0, eqGain, c.gain);
        settle (eq);
        for (double ratio : { 0.5, 1.0, 2.0 })
        {
            const double hz = std::min (20000.0, c.frequency * ratio);
            BiquadFilter cookbook (1);
            cookbook.prepare ((RBJFilterType) c.type, (float) rate, c.frequency, c.q, c.gain);
            std::vector<float> tone ((size_t) frames);
            for (int i = 0; i < frames; ++i)
                tone[(size_t) i] = (float) std::sin (twoPi * hz * i / rate);
            cookbook.processMono (frames, tone.data());
            const double expected = fittedDb (tone, hz, rate, from);
            EXPECT_NEAR (fittedDb (runSine (eq, hz, frames), hz, rate, from), expected, 0.001)
                << "type " << c.type << " at " << c.frequency << " Hz, Q " << c.q << ", " << c.gain << " dB; tone " << hz << " Hz";
        }
    }
}

TEST (EqCuts, TheMinusThreeDbPointLiesWithinOnePercentOfTheFrequency)
{
    // Run as they sound: a tone 1% inside the cut's frequency is above -3 dB,
    // a tone 1% beyond it below, for every order, at each engine rate.
    struct Case { int type; float frequency; };
    const Case cases[] = { { 0, 200.0f }, { 0, 3000.0f }, { 4, 2000.0f }, { 4, 12000.0f } };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            KVEQV1 eq;
            eq.setSampleRate ((float) rate);
            eq.setParam (0, eqType, (float) c.type);
            eq.setParam (0, eqFrequency, c.frequency);
            for (int order = 1; order <= 6; ++order)
            {
                SCOPED_TRACE (::testing::Message() << (c.type == 0 ? "low cut " : "high cut ") << c.frequency
                                                   << " Hz, order " << order << ", " << rate << " Hz");
                eq.setParam (0, eqOrder, (float) order);
                settle (eq);
                const double below = toneGainDb (eq, c.frequency / 1.01, rate);
                const double above = toneGainDb (eq, c.frequency * 1.01, rate);
                const double inside = c.type == 0 ? above : below, beyond = c.type == 0 ? below : above;
                EXPECT_GT (inside, halfPowerDb);
                EXPECT_LT (beyond, halfPowerDb);
            }
        }
}

TEST (EqCuts, TheCornerStaysOnTheFrequencyWhateverTheQ)
{
    // Q reshapes the knee (a peak before a high cut's corner, or a softer
    // bend) but the -3 dB point stays where the frequency says.
    struct Case { int type; float frequency; int order; float q; };
    const Case cases[] = {
        { 4, 1000.0f, 2, 0.3f }, { 4, 1000.0f, 2, 4.0f }, { 4, 1000.0f, 5, 12.0f },
        { 0, 500.0f, 3, 0.5f },  { 0, 500.0f, 4, 4.0f },  { 0, 500.0f, 6, 12.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "type " << c.type << ", order " << c.order << ", Q " << c.q);
        KVEQV1 eq;
        eq.setSampleRate (48000.0f);
        eq.setParam (0, eqType, (float) c.type);
        eq.setParam (0, eqFrequency, c.frequency);
        eq.setParam (0, eqOrder, (float) c.order);
        eq.setParam (0, eqQ, c.q);   // in place: the design glides to it
        settle (eq);
        const double below = toneGainDb (eq, c.frequency / 1.01, 48000.0);
        const double above = toneGainDb (eq, c.frequency * 1.01, 48000.0);
        EXPECT_GT (c.type == 0 ? above : below, halfPowerDb);
        EXPECT_LT (c.type == 0 ? below : above, halfPowerDb);
    }
}

namespace
{
/** The cut of an order (Q 1) at a frequency, in dB, computed from the
    design's description alone: an analog low-pass prototype with its first
    pole pair at -1 +- j, further pairs on the circle of radius sqrt 2 at
    angles k pi / 2n + pi / 2 (k = 3, 5, ...), and a real pole at -1 for odd
    orders; scaled so that its half-power point falls on the corner, and
    mapped to the rate by the bilinear transform (a low cut mirrors it). */
double designedCutDb (int order, bool lowCut, double corner, double hz, double rate)
{
    std::vector<std::complex<double>> poles;
    if (order >= 2)
        poles.emplace_back (-1.0, 1.0);
    for (int k = 3; k < order; k += 2)
        poles.push_back (std::polar (std::sqrt (2.0), k * M_PI / (2.0 * order) + M_PI / 2.0));
    const bool realPole = order % 2 == 1;
    auto powerAt = [&] (double w)
    {
        double power = 1.0;
        for (const auto& p : poles)
        {
            const std::complex<double> s (0.0, w);
            power *= std::norm (p) * std::norm (p) / (std::norm (s - p) * std::norm (s - std::conj (p)));
        }
        if (realPole)
            power *= 1.0 / (1.0 + w * w);
        return power;
    };
    // The highest frequency at which the prototype passes half the power.
    double lo = 0.0, hi = 4.0;
    for (int i = 0; i < 200; ++i)
    {
        const double mid = 0.5 * (lo + hi);
        (powerAt (mid) > 0.5 ? lo : hi) = mid;
    }
    const double halfPower = 0.5 * (lo + hi);
    const double ratio = std::tan (M_PI * hz / rate) / std::tan (M_PI * corner / rate);
    const double w = halfPower * (lowCut ? 1.0 / ratio : ratio);
    return 10.0 * std::log10 (powerAt (w));
}
} // namespace

// Each order falls as designed one and two octaves past its corner. The
// design's knee is soft, so one octave out order 3 cuts less than order 2
// (and 5 less than 4); two octaves out every order cuts more than the one
// below.
TEST (EqCuts, EachOrderFallsAsDesignedOneAndTwoOctavesOut)
{
    constexpr double rate = 48000.0;
    struct Case { int type; float corner; };
    for (const auto& c : { Case { 0, 400.0f }, Case { 4, 2000.0f } })
    {
        const bool lowCut = c.type == 0;
        KVEQV1 eq;
        eq.setSampleRate ((float) rate);
        eq.setParam (0, eqType, (float) c.type);
        eq.setParam (0, eqFrequency, c.corner);
        double lastTwoOctaves = 0.0;
        for (int order = 1; order <= 6; ++order)
        {
            eq.setParam (0, eqOrder, (float) order);
            settle (eq);
            for (int octaves : { 1, 2 })
            {
                SCOPED_TRACE (::testing::Message() << (lowCut ? "low cut, order " : "high cut, order ") << order << ", "
                                                   << octaves << " octave(s) out");
                const double hz = lowCut ? c.corner / (1 << octaves) : c.corner * (1 << octaves);
                const double measured = toneGainDb (eq, hz, rate);
                EXPECT_NEAR (measured, designedCutDb (order, lowCut, c.corner, hz, rate), 0.25);
                if (octaves == 2)
                {
                    if (order > 1)
                        EXPECT_LT (measured, lastTwoOctaves - 2.0) << "steeper than the order below";
                    lastTwoOctaves = measured;
                }
            }
        }
    }
}

TEST (EqBands, FrequencyIsClampedAndSmallChangesAreIgnored)
{
    KVEQV1 eq;
    eq.setParam (1, eqFrequency, 10.0f);
    EXPECT_FLOAT_EQ (eq.getFrequency (1), 20.0f);
    eq.setParam (1, eqFrequency, 30000.0f);
    EXPECT_FLOAT_EQ (eq.getFrequency (1), 20000.0f);
    eq.setParam (1, eqFrequency, 19999.95f);
    EXPECT_FLOAT_EQ (eq.getFrequency (1), 20000.0f);
}

TEST (EqBands, HighCutBuiltByInitStaysAbove50HzButAFrequencyChangeDoesNot)
{
    KVEQV1 eq;
    eq.initialized = false;
    eq.setParam (0, eqType, 4.0f);
    eq.setParam (0, eqFrequency, 30.0f);
    eq.initialized = true;
    eq.init();
    auto design = [&eq] { return dynamic_cast<const MITFilter*> (eq.getBandFilter (0))->getDesignParam (Dsp::idFrequency); };
    EXPECT_DOUBLE_EQ (design(), 50.0);
    eq.setParam (0, eqFrequency, 40.0f);
    EXPECT_DOUBLE_EQ (design(), 40.0);
}

TEST (EqSolo, PeakBandSolosAsABandPassAroundIt)
{
    KVEQV1 eq;
    settle (eq);
    eq.setSoloInstanceIndex (0);   // band 0: a peak at 1000 Hz, Q 1
    EXPECT_EQ (eq.getSwitchingState(), 2);
    const auto* solo = dynamic_cast<const MITFilter*> (eq.getSoloFilter());
    ASSERT_NE (solo, nullptr);
    EXPECT_NEAR (solo->getDesignParam (Dsp::idFrequency), 1118.034, 0.01);
    EXPECT_NEAR (solo->getDesignParam (Dsp::idBandwidth), 1000.0, 0.01);
    EXPECT_EQ ((int) solo->getDesignParam (Dsp::idOrder), 4);
    eq.setParam (0, eqQ, 2.0f);   // re-designed in place with order 6
    EXPECT_EQ ((int) solo->getDesignParam (Dsp::idOrder), 6);
    eq.setSoloInstanceIndex (-1);
    EXPECT_EQ (eq.getSwitchingState(), 3);
    settle (eq);
}

TEST (EqSwitching, OffKeepsFilteringForTheWarmUpThenCrossfadesToDry)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        KVEQV1 eq;
        eq.setSampleRate ((float) rate);
        eq.setParam (0, eqGain, 12.0f);   // band 0: +12 dB at 1000 Hz
        settle (eq);
        eq.startFadeOut();
        EXPECT_TRUE (eq.fadingOut.load());
        const int fade = (int) (0.1 * rate);
        const auto out = runSine (eq, 1000.0, 2205 + fade + 2000, rate);
        EXPECT_NEAR (peakDb (out, 1000, 2205), 12.0, 0.2) << rate;              // still filtered
        EXPECT_LT (peakDb (out, 2205 + fade / 2, 2205 + fade / 2 + 100), 11.0) << rate;
        // The crossfade ends 2205 + fade frames in; the rest of that block is dry.
        const int end = 2205 + fade, blockEnd = (end / 512 + 1) * 512;
        for (int i = end; i < blockEnd; ++i)
            ASSERT_NEAR (out[(size_t) i], std::sin (twoPi * 1000.0 * i / rate), 1e-5) << rate << " frame " << i;
        EXPECT_GT (std::abs (out[(size_t) end - 30] - std::sin (twoPi * 1000.0 * (end - 30) / rate)), 1e-4) << rate;
        EXPECT_FALSE (eq.fadingOut.load());
        EXPECT_EQ (eq.getSwitchingState(), 0);
    }
}

TEST (EqSwitching, OnFadesInWithoutWarmUp)
{
    KVEQV1 eq;
    eq.setParam (0, eqGain, 12.0f);
    settle (eq);
    eq.fadeInWorkingInstances();
    EXPECT_EQ (eq.getSwitchingState(), 7);
    const auto out = runSine (eq, 1000.0, 4410 + 2000);
    EXPECT_LT (peakDb (out, 0, 200), 1.0);                  // starts dry
    EXPECT_GT (peakDb (out, 4410 - 400, 4410), 11.0);
    EXPECT_NEAR (peakDb (out, 4410 + 500, 4410 + 2000), 12.0, 0.2);
    EXPECT_EQ (eq.getSwitchingState(), 0);
}

TEST (EqSwitching, OnlyTheFirstTwoChannelsAreFiltered)
{
    KVEQV1 eq;
    eq.setMakeupDb (6.0f);
    settle (eq);
    std::vector<float> a (64, 0.5f), b (64, 0.5f), c (64, 0.5f);
    float* channels[3] = { a.data(), b.data(), c.data() };
    juce::dsp::AudioBlock<float> block (channels, 3, 64);
    eq.process (block);
    EXPECT_NEAR (a[63], 0.5f * 1.9953f, 1e-3f);
    EXPECT_NEAR (b[63], 0.5f * 1.9953f, 1e-3f);
    EXPECT_FLOAT_EQ (c[63], 0.5f);
}

TEST (EqDisplay, GridAndBandResponses)
{
    KVEQV1 eq;
    std::vector<float> grid;
    eq.calculateAngularFreqsInLog10 (501, grid);
    ASSERT_EQ (grid.size(), 501u);
    EXPECT_NEAR (grid.front(), 20.0 * twoPi / 44100.0, 1e-5);
    EXPECT_NEAR (grid.back(), 20000.0 * twoPi / 44100.0, 1e-3);

    eq.setParam (0, eqGain, 6.0f);
    std::vector<float> db;
    eq.getBandResponse (0, { (float) (1000.0 * twoPi / 44100.0) }, db);
    ASSERT_EQ (db.size(), 1u);
    EXPECT_NEAR (db[0], 6.0f, 0.01f);

    eq.setParam (1, eqType, 4.0f);   // a high cut at 20 Hz is built at 50 Hz
    eq.getBandResponse (1, { (float) (20000.0 * twoPi / 44100.0) }, db);
    EXPECT_EQ (db[0], -100.0f);
}

TEST (EqHandOver, BlocksRunWhileABuildHoldsTheFiltersAreFilteredByTheSetBefore)
{
    KVEQV1 eq;
    eq.setParam (0, eqGain, 12.0f);   // band 0: +12 dB at 1000 Hz
    settle (eq);
    SineBlocks sine { eq };
    for (int i = 0; i < 8; ++i)
        sine.next();

    // A preset brings band 0 to +6 dB; its build is held halfway on another thread.
    eq.initialized = false;
    eq.setParam (0, eqGain, 6.0f);
    eq.initialized = true;
    std::thread builder ([&eq] { AllocationGate::closeForThisThread(); eq.init(); });
    const bool held = AllocationGate::waitForStop (std::chrono::seconds (10));
    for (int i = 0; held && i < 16; ++i)
        EXPECT_NEAR (sine.next(), 12.0, 0.2) << "block " << i << " during the build";
    AllocationGate::open();
    builder.join();
    ASSERT_TRUE (held) << "the build was not held";

    // The finished build takes over through its warm-up and crossfade.
    for (int i = 0; i < (KVEQV1::warmUpLength + 4410) / SineBlocks::size + 2; ++i)
        sine.next();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (sine.next(), 6.0, 0.2) << "block " << i << " after the switch";
    EXPECT_EQ (eq.getSwitchingState(), 0);
}

TEST (EqHandOver, InPlaceChangesFromAnotherThreadReachTheDisplayAtOnceAndTheSoundWithinBlocks)
{
    // Band 0 as a peak (+12 dB, then +3 dB) and as a high cut (4000 Hz, then 500 Hz):
    // the level at 1000 Hz before and after the change.
    struct Case { int type; KVEQParamType kind; float before, after; int blocksToSettle; };
    const Case cases[] = {
        { 2, eqGain, 12.0f, 3.0f, 1 },           // a cookbook band re-designs at once
        { 4, eqFrequency, 4000.0f, 500.0f, 10 },  // a Butterworth band glides over 2048 samples
    };
    for (const auto& c : cases)
    {
        KVEQV1 expected;   // the same band built directly with the new value
        expected.setParam (0, eqType, (float) c.type);
        expected.setParam (0, c.kind, c.after);
        const double newDb = responseDb (expected, 0, 1000.0);

        KVEQV1 eq;
        eq.setParam (0, eqType, (float) c.type);
        eq.setParam (0, c.kind, c.before);
        settle (eq);
        SineBlocks sine { eq };
        for (int i = 0; i < 8; ++i)
            sine.next();
        const double oldDb = sine.next();
        ASSERT_GT (std::abs (oldDb - newDb), 3.0) << c.type;

        std::thread ([&eq, &c] { eq.setParam (0, c.kind, c.after); }).join();
        EXPECT_NEAR (responseDb (eq, 0, 1000.0), newDb, 0.01) << c.type << ": the display before any block";
        for (int i = 0; i < c.blocksToSettle; ++i)
            sine.next();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR (sine.next(), newDb, 0.2) << c.type << ": block " << i;
        EXPECT_NEAR (responseDb (eq, 0, 1000.0), newDb, 0.01) << c.type << ": the display after";
    }
}

TEST (EqHandOver, EditsOfEveryKindOnAnotherThreadWhileBlocksRun)
{
    // What the audio thread runs is never changed or freed under it: the
    // output stays finite and bounded, and the EQ settles afterwards.
    KVEQV1 eq;
    settle (eq);
    const QuietLog quiet;
    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 };
    std::thread editor ([&eq, &done, &blocks]
    {
        std::vector<float> grid, db;
        eq.calculateAngularFreqsInLog10 (64, grid);
        for (int i = 0; i < 600 || blocks.load() < 400; ++i)
        {
            const int band = i % 4, round = i / 11;
            switch (i % 11)
            {
                case 0: eq.setParam (band, eqType, (float) (round % 5)); break;
                case 1: eq.setParam (band, eqFrequency, 200.0f + 37.0f * (float) (round % 50)); break;
                case 2: eq.setParam (band, eqQ, 0.5f + 0.1f * (float) (round % 20)); break;
                case 3: eq.setParam (band, eqGain, (float) (round % 25) - 12.0f); break;
                case 4: eq.setParam (band, eqOrder, (float) (1 + round % 6)); break;
                case 5: eq.setParam (band, eqActivated, (float) (round % 2)); break;
                case 6: eq.setParam (band, eqEnabled, (float) ((round + 1) % 2)); break;
                case 7: eq.setSoloInstanceIndex (round % 3 == 0 ? band : -1); break;
                case 8: eq.setOn (round % 2 == 0); break;
                case 9: eq.init(); break;
                default: eq.getBandResponse (band, grid, db); break;
            }
        }
        done = true;
    });

    std::vector<float> l (300), r (300);
    float* channels[2] = { l.data(), r.data() };
    long long frame = 0;
    auto runBlock = [&]
    {
        for (size_t i = 0; i < l.size(); ++i, ++frame)
            l[i] = r[i] = 0.5f * (float) std::sin (twoPi * 700.0 * (double) frame / 44100.0);
        juce::dsp::AudioBlock<float> block (channels, 2, l.size());
        eq.process (block);
        ++blocks;
        for (size_t i = 0; i < l.size(); ++i)
            ASSERT_TRUE (std::isfinite (l[i]) && std::abs (l[i]) < 100.0f && l[i] == r[i]) << "frame " << frame;
    };
    while (! done.load())
        runBlock();
    editor.join();
    for (int i = 0; i < 200 && eq.getSwitchingState() != 0; ++i)
        runBlock();
    EXPECT_EQ (eq.getSwitchingState(), 0);
}

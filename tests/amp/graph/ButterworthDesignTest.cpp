/*
 * Tests the Butterworth filters from the analog prototype up to the running audio. Poles are
 * checked first, then the digital designs through their computed response, then filters that
 * process blocks of samples. Parameters travel as a Params set filled by paramsFor, go into
 * setParams, and end as a cascade of second-order sections that process and processMono run over
 * the audio in place. The smoothing tests follow a glide of 2048 samples between two settings,
 * counting designs made and samples left. The last tests compare block processing with a plain
 * recursion and with sample-by-sample stepping.
 */
#include "amp/graph/Butterworth.h"
#include "amp/AmpTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Dsp;

namespace
{
    struct PolePlacement
    {
        double q;
        double angleDegrees;   // from the negative real axis
        double sectionQ;
    };

    // For the pair -1 +- j this is 1.41421 / (2 * 1) = 0.70711; the minus sign turns the negative
    // real part of a stable pole positive.
    double sectionQ (complex_t pole) { return std::abs (pole) / (2.0 * -pole.real()); }

    // Starts from the filter's defaults and finds the first three slots by id. Slot 3 is addressed
    // by position because its meaning depends on the design: Q for the low and high passes,
    // bandwidth in Hz for the band pass.
    template <class Filter>
    Params paramsFor (const Filter& filter, double rate, double order, double frequency, double fourth)
    {
        Params p = filter.getDefaultParams();
        p[filter.findParamIndex (idSampleRate)] = rate;
        p[filter.findParamIndex (idOrder)] = order;
        p[filter.findParamIndex (idFrequency)] = frequency;
        p[3] = fourth;
        return p;
    }

    using LowPass6 = FilterDesign<Butterworth::Design::LowPass<6>, 2, DirectFormII>;
    using HighPass6 = FilterDesign<Butterworth::Design::HighPass<6>, 2, DirectFormII>;
    using BandPass6 = FilterDesign<Butterworth::Design::BandPass<6>, 2, DirectFormII>;
    using SmoothLowPass6 = SmoothedFilterDesign<Butterworth::Design::LowPass<6>, 2, DirectFormII>;
}

TEST (ButterworthPrototype, FirstPairIsPlacedFromQ)
{
    const PolePlacement cases[] = {
        { 1.0, 45.0, 0.70711 }, { 16.0, 60.58, 1.018 }, { 40.0, 85.5, 6.37 }, { 0.0625, 32.60, 0.594 },
    };
    for (const auto& c : cases)
    {
        Butterworth::AnalogLowPass proto;
        proto.design (2, c.q);
        ASSERT_EQ (proto.getPoleCount(), 2);
        const complex_t pole = proto[0].poles[0];
        const double angle = std::atan2 (pole.imag(), -pole.real()) * 180.0 / pi;
        EXPECT_NEAR (angle, c.angleDegrees, 0.01) << "q " << c.q;
        EXPECT_NEAR (sectionQ (pole), c.sectionQ, 0.003) << "q " << c.q;
        EXPECT_EQ (proto[0].poles[1], std::conj (pole));
        EXPECT_TRUE (isInfinity (proto[0].zeros[0]));
    }
}

TEST (ButterworthPrototype, FurtherPairsLieOnRadiusRootTwoAndTheOddPoleAtMinusOne)
{
    Butterworth::AnalogLowPass six;
    six.design (6, 1.0);
    ASSERT_EQ (six.getPoleCount(), 6);
    EXPECT_NEAR (six[0].poles[0].real(), -1.0, 1e-12);
    EXPECT_NEAR (six[0].poles[0].imag(), 1.0, 1e-12);
    EXPECT_NEAR (six[1].poles[0].real(), -1.0, 1e-12);
    EXPECT_NEAR (six[1].poles[0].imag(), 1.0, 1e-12);
    // On the radius sqrt(2) as well: 1.3660254^2 + 0.3660254^2 = 1.866 + 0.134 = 2, at 15 degrees
    // from the negative real axis.
    EXPECT_NEAR (six[2].poles[0].real(), -1.3660254, 1e-7);
    EXPECT_NEAR (six[2].poles[0].imag(), 0.3660254, 1e-7);

    Butterworth::AnalogLowPass five;
    five.design (5, 1.0);
    ASSERT_EQ (five.getPoleCount(), 5);
    EXPECT_TRUE (five[2].isSingle());
    EXPECT_EQ (five[2].poles[0], complex_t (-1.0));

    Butterworth::AnalogLowPass one;
    one.design (1, 3.0);
    ASSERT_EQ (one.getPoleCount(), 1);
    EXPECT_TRUE (one[0].isSingle());
}

TEST (ButterworthPrototype, HalfPowerFrequencyIsWhereTheResponseLastFallsToMinusThreeDb)
{
    // Against a dense scan of |H(jw)|^2 down from far above: the resonant
    // pairs of a high q peak before it, and a q far below the usual range
    // dips under -3 dB before the last crossing.
    auto power = [] (const Butterworth::AnalogLowPass& proto, double w)
    {
        // A product of |p|^2 / |jw - p|^2 over the poles, so the gain is 1 at w = 0 whatever the
        // order and q.
        double gain = 1.0;
        for (int i = 0; i < (proto.getPoleCount() + 1) / 2; ++i)
            for (int k = 0; k < (proto[i].isSingle() ? 1 : 2); ++k)
                gain *= std::norm (proto[i].poles[k]) / std::norm (complex_t (0.0, w) - proto[i].poles[k]);
        return gain;
    };
    struct Case { int order; double q; };
    const Case cases[] = { { 1, 1.0 }, { 2, 1.0 }, { 2, 40.0 }, { 3, 0.1 }, { 4, 4.0 }, { 5, 16.0 }, { 6, 1.0 }, { 6, 0.005 } };
    for (const auto& c : cases)
    {
        Butterworth::AnalogLowPass proto;
        proto.design (c.order, c.q);
        double scanned = 0.0;
        // Coming from above, the first point at half power or more is the last crossing.
        // Neighbouring points differ by a factor 0.99999, so the scan is good to about 1e-5,
        // inside the 2e-5 allowed below. Should no point qualify, scanned stays 0 and the ratio
        // check fails.
        for (double w = 8.0; w > 1e-3; w *= 0.99999)
            if (power (proto, w) >= 0.5)
            {
                scanned = w;
                break;
            }
        const double corner = proto.halfPowerFrequency();
        EXPECT_NEAR (corner / scanned, 1.0, 2e-5) << "order " << c.order << " q " << c.q;
        EXPECT_NEAR (power (proto, corner), 0.5, 1e-9) << "order " << c.order << " q " << c.q;
    }
    Butterworth::AnalogLowPass two;
    two.design (2, 1.0);   // -1 +- j: the textbook pair scaled by sqrt(2)
    // For this pair |H|^2 = 4 / (4 + w^4), which is one half at w^4 = 4, so w = sqrt(2).
    EXPECT_NEAR (two.halfPowerFrequency(), 1.4142135623730951, 1e-12);
}

TEST (ButterworthDesign, CornerDesignsAreMinusThreeDbAtTheirCutoffThePlainOnesKeepTheirs)
{
    using CornerLowPass6 = FilterDesign<Butterworth::Design::CornerLowPass<6>, 2, DirectFormII>;
    using CornerHighPass6 = FilterDesign<Butterworth::Design::CornerHighPass<6>, 2, DirectFormII>;
    CornerLowPass6 lp;
    CornerHighPass6 hp;
    LowPass6 plain;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (int order = 1; order <= 6; ++order)
            for (const double q : { 0.3, 1.0, 8.0 })
            {
                lp.setParams (paramsFor (lp, rate, order, 2500.0, q));
                hp.setParams (paramsFor (hp, rate, order, 150.0, q));
                // response takes cycles per sample, here 2500 / 44100 = 0.0567 at the first rate.
                // The corner has to hold at the orders and q values tried, although the
                // prototype's own half-power point moves with both.
                EXPECT_NEAR (20.0 * std::log10 (std::abs (lp.response (2500.0 / rate))), -3.0103, 1e-6)
                    << rate << " order " << order << " q " << q;
                EXPECT_NEAR (20.0 * std::log10 (std::abs (hp.response (150.0 / rate))), -3.0103, 1e-6)
                    << rate << " order " << order << " q " << q;
            }
    // The amplifier's plain design keeps its own corner: order 2, q 1 has its
    // half-power point sqrt(2) above the cut-off (prewarped).
    plain.setParams (paramsFor (plain, 44100.0, 2, 2000.0, 1.0));
    // The bilinear transform maps frequencies through a tangent, so the factor sqrt(2) is applied
    // to the tangent and then mapped back: 2000 Hz leads to about 2810 Hz instead of 2828.
    const double prewarped = std::atan (1.4142135623730951 * std::tan (pi * 2000.0 / 44100.0)) / pi;
    EXPECT_NEAR (std::norm (plain.response (prewarped)), 0.5, 1e-9);
}

TEST (ButterworthDesign, NormalisedGainSpreadEquallyOverTheStages)
{
    for (int order = 1; order <= 6; ++order)
    {
        Butterworth::Design::LowPass<6> lp;
        lp.setup (order, 44100, 1000, 1.0);
        EXPECT_EQ (lp.getNumStages(), (order + 1) / 2);
        EXPECT_NEAR (std::abs (lp.response (0.0)), 1.0, 1e-12) << order;

        Butterworth::Design::HighPass<6> hp;
        hp.setup (order, 44100, 1000, 1.0);
        EXPECT_NEAR (std::abs (hp.response (0.5)), 1.0, 1e-12) << order;

        // Every stage's numerator carries the same factor: b1 / b0 is the
        // unscaled zero polynomial (2 for a double zero at -1, 1 for a single).
        for (int s = 0; s < lp.getNumStages(); ++s)
            EXPECT_NEAR (lp[s].b0, lp.getStageScale(), 1e-15);
    }

    Butterworth::Design::LowPass<6> first;
    first.setup (1, 44100, 1000, 1.0);
    // One pole and one zero at -1 leave the numerator b0 (1 + z^-1), hence b1 equal to b0 and no
    // second-order term.
    EXPECT_EQ (first[0].b1, first[0].b0);
    EXPECT_EQ (first[0].a2, 0.0);
}

TEST (ButterworthDesign, ResponsesMeasuredByRunningTheFilter)
{
    struct Case
    {
        int kind;   // 0 low, 1 high
        int order;
        double cutoff, probe, expectedDb, tolerance;
    };
    // Expected values follow from the prototype. Order 2 at its cut-off has |H|^2 = 4 / (4 + 1) =
    // 0.8, or -0.969 dB. Order 6 runs two such pairs and a third worth 4 / 8.464, or -3.255 dB,
    // which adds up to -5.193 dB. Order 1 has its half-power point right at the cut-off.
    const Case cases[] = {
        { 0, 2, 1000, 1000, -0.969, 0.01 },  { 0, 2, 1000, 1414, -3.025, 0.01 },
        { 0, 2, 1000, 10000, -37.30, 0.05 }, { 0, 1, 1000, 1000, -3.010, 0.01 },
        { 0, 6, 1000, 1000, -5.193, 0.01 },  { 1, 2, 1000, 1000, -0.969, 0.01 },
        { 1, 6, 1000, 10000, 0.0, 0.05 },
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<Filter> filter;
        if (c.kind == 0)
            filter = std::make_unique<LowPass6>();
        else
            filter = std::make_unique<HighPass6>();
        filter->setParams (paramsFor (*filter, 44100, c.order, c.cutoff, 1.0));
        const double measured = amptest::measureGainDb ([&] (int n, float* const* ch) { filter->process (n, ch); },
                                                        44100, c.probe);
        EXPECT_NEAR (measured, c.expectedDb, c.tolerance) << "kind " << c.kind << " order " << c.order << " at " << c.probe;
        EXPECT_NEAR (amptest::toDb (std::abs (filter->response (c.probe / 44100))), c.expectedDb, c.tolerance);
    }
}

TEST (ButterworthDesign, BandPassCentresAndEdges)
{
    struct Band { double low, high; };
    const Band bands[] = { { 20, 200 }, { 200, 3000 }, { 3000, 20000 } };
    for (const auto& band : bands)
    {
        BandPass6 bp;
        // The centre parameter is the arithmetic middle: for 20 to 200 Hz it is 110 Hz with a
        // width of 180 Hz, which puts the edges back at 20 and 200.
        bp.setParams (paramsFor (bp, 44100, 6, (band.low + band.high) / 2, band.high - band.low));
        // The band-pass transform doubles the poles, so order 6 has 12 of them in 6 sections,
        // twice the stages of a low pass.
        EXPECT_EQ (bp.getDesign().getNumStages(), 6);
        auto run = [&] (int n, float* const* ch) { bp.process (n, ch); };
        // A band edge corresponds to the prototype's cut-off, hence a loss close to the -5.193 dB
        // of the order 6 low pass there rather than 3 dB.
        EXPECT_NEAR (amptest::measureGainDb (run, 44100, band.low, 44100), -5.256, 0.08) << band.low;
        bp.reset();
        EXPECT_NEAR (amptest::measureGainDb (run, 44100, band.high, 44100), -5.256, 0.08) << band.high;
        bp.reset();
        // The pass band is roughly symmetric on a logarithmic scale, so its middle is the
        // geometric mean, about 63 Hz for 20 to 200 Hz, not 110.
        const double centre = std::sqrt (band.low * band.high);
        EXPECT_GT (amptest::measureGainDb (run, 44100, centre, 44100), -0.5);
    }

    // Unity gain at the design's normalisation point, also with a lower edge
    // below 0 Hz (clamped to 1e-8 rad/sample) or an upper edge above Nyquist.
    struct Edge { double centre, width; };
    // The second case reaches down to -40 Hz and the third up to 23000 Hz, past Nyquist at 22050,
    // so one edge of each is clamped.
    for (const auto& e : { Edge { 1000, 500 }, Edge { 10, 100 }, Edge { 21000, 4000 } })
    {
        Butterworth::Design::BandPass<6> design;
        design.setup (4, 44100, e.centre, e.width);
        const double w = 2.0 * pi * e.width / 44100;
        const double low = std::max (1e-8, 2.0 * pi * e.centre / 44100 - w / 2);
        // The upper edge is taken from the unclamped lower edge plus the width, so clamping the
        // lower edge doesn't shift it: for centre 10 and width 100 it stays at 60 Hz. The limit
        // sits 1e-8 below pi, which keeps tan (high / 2) finite.
        const double high = std::min (3.141592643589793, 2.0 * pi * e.centre / 44100 - w / 2 + w);
        // The geometric mean of the edges after the tangent mapping; for 750 and 1250 Hz it comes
        // out near 968 Hz.
        const double normal = 2.0 * std::atan (std::sqrt (std::tan (high / 2) * std::tan (low / 2)));
        EXPECT_NEAR (std::abs (design.response (normal / (2.0 * pi))), 1.0, 1e-5) << e.centre;   // steep at a clamped edge
    }

    // An odd order ends with a section whose zeros are -1 and +1.
    Butterworth::Design::BandPass<6> odd;
    odd.setup (3, 44100, 1000, 500);
    const auto layout = odd.getPoleZeros();
    ASSERT_EQ (layout.size(), 3u);
    // The real prototype pole becomes a pole pair here, so the last section is a full one, with
    // one zero at Nyquist and one at 0 Hz.
    EXPECT_EQ (layout[2].zeros[0], complex_t (-1.0));
    EXPECT_EQ (layout[2].zeros[1], complex_t (1.0));
    EXPECT_FALSE (layout[2].isSingle());
}

TEST (ButterworthParamInfo, DescriptionsAndConversions)
{
    LowPass6 lp;
    FilterDesign<Butterworth::Design::LowPass<2>, 2, DirectFormII> lp2;
    BandPass6 bp;
    EXPECT_EQ (lp.getParamInfo (1).rangeHigh, 6);
    EXPECT_EQ (lp2.getParamInfo (1).rangeHigh, 2);
    EXPECT_STREQ (lp.getParamInfo (3).label, "Q");
    EXPECT_STREQ (bp.getParamInfo (3).label, "BW");
    EXPECT_EQ (bp.getParamInfo (3).paramId, idBandwidth);
    EXPECT_EQ (bp.getParamInfo (3).defaultValue, 1720);
    EXPECT_EQ (lp.getName(), "Butterworth Low Pass");
    EXPECT_EQ (bp.getName(), "Butterworth Band Pass");

    // Valid indices run from 0 to 3, so these are the nearest invalid ones on either side. FAIL
    // sits inside the try because it is reached only when nothing was thrown.
    for (int bad : { 4, -1 })
    {
        try
        {
            lp.getParamInfo (bad);
            FAIL() << bad;
        }
        catch (const std::logic_error& e)
        {
            EXPECT_STREQ (e.what(), "invalid usage of ParamInfo");
        }
    }

    const auto fs = lp.getParamInfo (0);
    // Truncated, not rounded: 44100.7 would otherwise read 44101.
    EXPECT_EQ (fs.toString (44100.7), "44100 Hz");
    EXPECT_EQ (lp.getParamInfo (3).toString (1), "1.000");
    const auto order = lp.getParamInfo (1);
    EXPECT_EQ (order.toNativeValue (0.3), 3.0);   // 5 * 0.3 + 1 + 0.5 = 3.0 exactly: rounds 2.5 up
    const auto fc = lp.getParamInfo (2);
    EXPECT_NEAR (fc.toNativeValue (0.0), 10.0, 1e-9);
    EXPECT_NEAR (fc.toNativeValue (1.0), 22040.0, 1e-7);
    EXPECT_NEAR (fc.toControlValue (fc.toNativeValue (0.37)), 0.37, 1e-12);
    const auto q = lp.getParamInfo (3);
    EXPECT_NEAR (q.toNativeValue (0.0), 0.0625, 1e-12);
    EXPECT_NEAR (q.toNativeValue (1.0), 16.0, 1e-12);
    // The scale is logarithmic: half way between 0.0625 = 2^-4 and 16 = 2^4 lies 2^0 = 1.
    EXPECT_NEAR (q.toControlValue (1.0), 0.5, 1e-12);
}

TEST (ButterworthFilterObject, StateOffsetOrderAndChannels)
{
    LowPass6 lp;
    lp.setParams (paramsFor (lp, 44100, 3, 1000, 1.0));
    EXPECT_EQ (lp.getDesign().getNumStages(), 2);

    // Silence in: the first output is the first section's offset, -1e-8 scaled.
    float left = 0.0f, right = 0.0f;
    lp.process (left, right);
    EXPECT_LT (left, 0.0f);
    EXPECT_LT (right, 0.0f);

    // Channels keep independent state; reset clears it.
    LowPass6 a, b;
    a.setParams (lp.getParams());
    b.setParams (lp.getParams());
    std::vector<float> l (256, 1.0f), r (256, 0.0f), m (256, 1.0f);
    float* const ch[2] = { l.data(), r.data() };
    a.process (256, ch);
    b.processMono (256, m.data());
    // The mono path has to give the left channel of the stereo path to the bit, which also shows
    // that the zeros on the right had no effect on the left.
    EXPECT_EQ (l, m);
    // Not exactly zero, since the small offset also runs through the silent channel.
    EXPECT_LT (std::abs (r[255]), 1e-6f);
    a.reset();
    std::vector<float> again (256, 1.0f);
    a.processMono (256, again.data());
    EXPECT_NEAR (again[255], l[255], 1e-6f);
}

TEST (ButterworthSmoothing, FirstSetImmediateLaterSetsGlideOver2048Samples)
{
    SmoothLowPass6 smooth;
    LowPass6 plain;
    const Params first = paramsFor (plain, 44100, 2, 1000, 1.0);
    // The first set has no earlier setting to glide from, so it takes effect at once and the
    // output below equals the plain filter's bit for bit.
    smooth.setParams (first);
    plain.setParams (first);
    EXPECT_EQ (smooth.getTransitionLeft(), 0);

    std::vector<float> a (300), b (300);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = b[i] = (float) std::sin (0.05 * (double) i);
    smooth.processMono (300, a.data());
    plain.processMono (300, b.data());
    EXPECT_EQ (a, b);

    // The transition is consumed over any block split, mono or stereo.
    const Params second = paramsFor (plain, 44100, 4, 3000, 2.0);
    smooth.setParams (second);
    EXPECT_EQ (smooth.getTransitionLeft(), 2048);
    std::vector<float> l (2048), r (2048);
    // These add up to 2048, so the glide ends exactly with the last block.
    const int blocks[] = { 1, 511, 700, 36, 800 };
    int at = 0;
    for (int n : blocks)
    {
        float* const ch[2] = { l.data() + at, r.data() + at };
        if (n == 36)
            smooth.processMono (n, ch[0]);
        else
            smooth.process (n, ch);
        at += n;
    }
    EXPECT_EQ (smooth.getTransitionLeft(), 0);
    // Equality, not nearness: at the end the interpolated values must be the target, without
    // leftover rounding.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (smooth.getTransitionParams()[i], second[i]);

    // Halfway through, a new set restarts from the interpolated values.
    smooth.setParams (first);
    std::vector<float> part (1024);
    smooth.processMono (1024, part.data());
    EXPECT_EQ (smooth.getTransitionLeft(), 1024);
    // The glide runs back from 3000 to 1000 Hz, so after 1024 of 2048 samples the interpolated
    // cut-off is 2000 Hz.
    EXPECT_NEAR (smooth.getTransitionParams()[2], 2000.0, 1e-6);
    // The count goes back to 2048 while the values stay at 2000 Hz: the new glide begins where the
    // old one was, so the sound doesn't jump.
    smooth.setParams (second);
    EXPECT_EQ (smooth.getTransitionLeft(), 2048);
    EXPECT_NEAR (smooth.getTransitionParams()[2], 2000.0, 1e-6);

    // The per-sample and double paths never smooth.
    float x = 1.0f, y = 1.0f;
    smooth.process (x, y);
    EXPECT_EQ (smooth.getTransitionLeft(), 2048);
}

TEST (ButterworthSmoothing, AGlideDesignsOnlyWhereTheChangeIsSetAndEndsOnTheNewDesignExactly)
{
    // A knob moved every block restarts the glide every block: processing
    // must not design, whatever the glide does. Each case glides between two
    // settings in blocks of 64, restarted halfway by a third setting.
    struct GlideCase
    {
        const char* name;
        double fromHz, toHz, thirdHz;
        int fromOrder, toOrder;
    };
    const GlideCase cases[] = {
        { "presence up", 2000.0, 9000.0, 20000.0, 2, 2 },
        { "presence down", 20000.0, 2000.0, 5000.0, 2, 2 },
        { "order and cut-off", 1000.0, 3000.0, 1500.0, 2, 5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SmoothLowPass6 smooth;
        LowPass6 settled;
        smooth.setParams (paramsFor (settled, 88200, c.fromOrder, c.fromHz, 1.0));
        smooth.setParams (paramsFor (settled, 88200, c.toOrder, c.toHz, 1.0));
        std::vector<float> audio (4096);
        for (size_t i = 0; i < audio.size(); ++i)
            audio[i] = (float) std::sin (0.3 * (double) i);
        const unsigned designsBefore = smooth.getDesignsMade();
        // 16 blocks of 64 are 1024 samples, half of the glide, so the third setting arrives while
        // it is still running.
        for (int at = 0; at < 1024; at += 64)
            smooth.processMono (64, audio.data() + at);
        smooth.setParams (paramsFor (settled, 88200, c.toOrder, c.thirdHz, 1.0));
        EXPECT_EQ (smooth.getDesignsMade(), designsBefore + 1) << "one design per change";
        // 3072 more samples, which is more than the 2048 the restarted glide needs.
        for (int at = 1024; at < 4096; at += 64)
            smooth.processMono (64, audio.data() + at);
        EXPECT_EQ (smooth.getDesignsMade(), designsBefore + 1) << "none while processing";
        EXPECT_EQ (smooth.getTransitionLeft(), 0);

        // The glide ends on the design a plain filter makes for the last
        // setting, to the bit: the settled sound is that design's.
        settled.setParams (paramsFor (settled, 88200, c.toOrder, c.thirdHz, 1.0));
        const auto& a = smooth.getDesign();
        const auto& b = settled.getDesign();
        ASSERT_EQ (a.getNumStages(), b.getNumStages());
        for (int k = 0; k < a.getNumStages(); ++k)
        {
            EXPECT_EQ (a[k].a1, b[k].a1);
            EXPECT_EQ (a[k].a2, b[k].a2);
            EXPECT_EQ (a[k].b0, b[k].b0);
            EXPECT_EQ (a[k].b1, b[k].b1);
            EXPECT_EQ (a[k].b2, b[k].b2);
        }
        // The glide stayed stable: the sine's level never left the range of
        // a unit-gain low-pass's (with the q pair's small peak).
        for (float x : audio)
            ASSERT_LT (std::abs (x), 1.5f);
        // Settled, it filters exactly as the plain design: run a block
        // through both from cleared states.
        smooth.reset();
        std::vector<float> left (512), right (512);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = (float) std::sin (0.05 * (double) i);
        smooth.processMono (512, left.data());
        settled.processMono (512, right.data());
        EXPECT_EQ (left, right);
    }
}

TEST (ButterworthSmoothing, ADesignMadeOnAnotherObjectGlidesAndSettlesAsOneMadeInPlace)
{
    // A change designed elsewhere (designInto) and taken with
    // setParamsDesigned sounds, sample for sample, as the same change set
    // with setParams, through the glide and after it, including a change
    // taken while the previous glide still runs; taking it designs nothing.
    SmoothLowPass6 inPlace, taken;
    const LowPass6 designer;
    const struct { double hz; int order; } changes[] = { { 1000.0, 2 }, { 9000.0, 2 }, { 3000.0, 5 }, { 20000.0, 2 } };
    std::vector<float> a (8192), b (8192);
    // At 88200 Hz these are about 2.9 kHz and 23.9 kHz: a tone that the changes move in and out of
    // the pass band, and one above every cut-off used.
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = b[i] = (float) std::sin (0.21 * (double) i) + 0.3f * (float) std::sin (1.7 * (double) i);
    int at = 0;
    for (const auto& c : changes)
    {
        const auto p = paramsFor (inPlace, 88200, c.order, c.hz, 1.0);
        // Lives for one turn of the loop, while the glide it starts can run into the next turn, so
        // taken has to keep its own copy of the design.
        Dsp::Cascade designed;
        designer.designInto (p, designed);
        const unsigned designsBefore = taken.getDesignsMade();
        inPlace.setParams (p);
        taken.setParamsDesigned (p, designed);
        EXPECT_EQ (taken.getDesignsMade(), designsBefore);
        // 24 blocks are 1536 samples, 512 short of a full glide, so the third and fourth changes
        // come in while the one before is still under way. The first change doesn't glide.
        for (int block = 0; block < 24; ++block, at += 64)
        {
            inPlace.processMono (64, a.data() + at);
            taken.processMono (64, b.data() + at);
        }
    }
    // The last glide runs out in the rest of the signal.
    for (; at < (int) a.size(); at += 64)
    {
        inPlace.processMono (64, a.data() + at);
        taken.processMono (64, b.data() + at);
    }
    EXPECT_EQ (taken.getTransitionLeft(), 0);
    EXPECT_EQ (a, b);
}

TEST (LaguerreRootFinder, FindsRootsAndReportsFailure)
{
    // (x - 2)(x + 1)(x - 0.5) = x^3 - 1.5x^2 - 1.5x + 1
    const complex_t cubic[] = { 1.0, -1.5, -1.5, 1.0 };
    complex_t x = 0.0;
    int iterations = 0;
    // Started at 0, it has to arrive at the nearest of the three roots, 0.5; the other two are -1
    // and 2.
    RootFinderBase::laguerre (3, cubic, x, iterations);
    EXPECT_NEAR (x.real(), 0.5, 1e-12);
    EXPECT_NEAR (x.imag(), 0.0, 1e-12);

    // 0.125 - 0.375 - 0.75 + 1 is exactly 0 in binary, so the first evaluation already finds a
    // root and leaves it untouched.
    complex_t root = 0.5;
    RootFinderBase::laguerre (3, cubic, root, iterations);
    EXPECT_EQ (iterations, 1);
    EXPECT_EQ (root, complex_t (0.5));

    const complex_t nan[] = { std::nan (""), 1.0 };
    complex_t start = 1.0;
    // A NaN never compares as small enough, so the search can't converge; it has to end with an
    // exception rather than loop on or return a bad root.
    EXPECT_THROW (RootFinderBase::laguerre (1, nan, start, iterations), std::logic_error);
}

namespace
{
    /** The cascade as the textbook's direct form II writes it, each section's
        state the section's own recursion, in double. */
    std::vector<float> directFormReference (const Cascade& cascade, const std::vector<float>& input)
    {
        std::vector<double> w1 ((size_t) cascade.getNumStages()), w2 (w1.size());
        std::vector<float> out (input.size());
        double offset = 1e-8;
        for (size_t i = 0; i < input.size(); ++i)
        {
            // Flipped before use, so the first sample gets -1e-8. An offset that alternates keeps
            // the recursion out of the denormal range without adding a constant level.
            offset = -offset;
            double x = (double) input[i] + offset;
            for (int k = 0; k < cascade.getNumStages(); ++k)
            {
                const auto& c = cascade[k];
                const double w = x - c.a1 * w1[(size_t) k] - c.a2 * w2[(size_t) k];
                x = c.b0 * w + c.b1 * w1[(size_t) k] + c.b2 * w2[(size_t) k];
                // w2 takes the old w1 before w1 is overwritten; the other way round both delays
                // would hold the newest value.
                w2[(size_t) k] = w1[(size_t) k];
                w1[(size_t) k] = w;
            }
            out[i] = (float) x;
        }
        return out;
    }
}

TEST (ButterworthFilterObject, RendersWithinMinus100DbOfTheDirectFormCascade)
{
    // The band splits of the gain stages at four times 44.1 and 48 kHz, the
    // limiters' low-passes, a steep high-pass, and an odd order; a loud input
    // of noise and a low tone, played in uneven blocks, stereo and mono.
    struct Case { int kind; double rate; int order; double frequency, fourth; };
    // For kind 2 the last two numbers are centre and width: 72.5 and 105 span 20 to 125 Hz, 11000
    // and 18000 span 2000 to 20000 Hz. For the others they are cut-off and q.
    const Case cases[] = {
        { 2, 176400, 6, 72.5, 105 },   { 2, 192000, 6, 312.5, 375 }, { 2, 192000, 6, 1250, 1500 },
        { 2, 192000, 6, 11000, 18000 }, { 0, 192000, 2, 9000, 1.0 },  { 0, 48000, 1, 3500, 1.0 },
        { 1, 48000, 6, 80, 1.0 },       { 2, 44100, 3, 1000, 500 },
    };
    juce::Random random (40);
    std::vector<float> input (8192);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.5f * (random.nextFloat() * 2.0f - 1.0f) + 0.5f * (float) std::sin (0.003 * (double) i);

    for (const auto& c : cases)
    {
        std::unique_ptr<Filter> filter;
        if (c.kind == 0)
            filter = std::make_unique<LowPass6>();
        else if (c.kind == 1)
            filter = std::make_unique<HighPass6>();
        else
            filter = std::make_unique<BandPass6>();
        filter->setParams (paramsFor (*filter, c.rate, c.order, c.frequency, c.fourth));
        // The casts repeat the choice made above by kind and must stay in step with it, since
        // static_cast doesn't check the type. cascade refers into the filter, so it is valid as
        // long as the filter lives and shows its current design.
        const Cascade& cascade = c.kind == 0 ? (const Cascade&) static_cast<LowPass6&> (*filter).getDesign()
                               : c.kind == 1 ? (const Cascade&) static_cast<HighPass6&> (*filter).getDesign()
                                             : (const Cascade&) static_cast<BandPass6&> (*filter).getDesign();
        const auto expected = directFormReference (cascade, input);

        std::vector<float> left (input), right (input), mono (input);
        const int blocks[] = { 1, 63, 512, 7, 2048, 700 };
        size_t at = 0;
        for (int b = 0; at < input.size(); ++b)
        {
            // The last block is cut to what is left: after 7245 samples the next size, 2048,
            // shrinks to 947.
            const int n = (int) std::min ((size_t) blocks[b % 6], input.size() - at);
            float* const ch[2] = { left.data() + at, right.data() + at };
            filter->process (n, ch);
            at += (size_t) n;
        }
        // Without this the mono run would start from the state the stereo run left, while the
        // reference starts from zero.
        filter->reset();
        filter->processMono ((int) mono.size(), mono.data());

        double worst = 0.0;
        for (size_t i = 0; i < input.size(); ++i)
            for (float y : { left[i], right[i], mono[i] })
                worst = std::max (worst, (double) std::abs (y - expected[i]));
        // 1e-5 of full scale is -100 dB; worst is the largest deviation over the three runs.
        EXPECT_LT (worst, 1.0e-5) << "kind " << c.kind << " order " << c.order << " at " << c.frequency;
        EXPECT_EQ (left, right);
    }
}

TEST (ButterworthFilterObject, StereoBlocksPlayEachChannelAsTheSampleBySampleCascadeToTheBit)
{
    // Every section count (band-passes of orders 1 to 6, the band splits at
    // four times 48 kHz among them): two different channels run in blocks,
    // as float and as double, equal a filter stepped one sample at a time,
    // its states and denormal offset carried from block to block.
    const double edges[][2] = { { 20, 125 }, { 125, 500 }, { 500, 2000 }, { 2000, 20000 } };
    juce::Random random (7);
    std::vector<float> inLeft (3000), inRight (3000);
    for (size_t i = 0; i < inLeft.size(); ++i)
    {
        inLeft[i] = 0.8f * (float) std::sin (0.01 * (double) i) + 0.1f * (random.nextFloat() - 0.5f);
        inRight[i] = i < 1500 ? random.nextFloat() - 0.5f : 0.0f;   // then a tail into silence
    }
    for (int order = 1; order <= 6; ++order)
        for (const auto& edge : edges)
        {
            BandPass6 stepped, blockFloat, blockDouble;
            const double centre = std::sqrt (edge[0] * edge[1]);
            const auto p = paramsFor (stepped, 192000, order, centre, edge[1] - edge[0]);
            for (auto* f : { &stepped, &blockFloat, &blockDouble })
                f->setParams (p);
            ASSERT_EQ (stepped.getDesign().getNumStages(), order);

            std::vector<float> expectLeft (inLeft), expectRight (inRight), left (inLeft), right (inRight);
            std::vector<double> leftD (inLeft.begin(), inLeft.end()), rightD (inRight.begin(), inRight.end());
            for (size_t i = 0; i < inLeft.size(); ++i)
                stepped.process (expectLeft[i], expectRight[i]);
            // A block of 1, odd sizes and a long one move the block boundaries about; the sizes
            // add up to 2631, so the list starts over and the last block is cut to 305.
            const int blocks[] = { 1, 63, 512, 7, 2048 };
            size_t at = 0;
            for (int b = 0; at < inLeft.size(); ++b)
            {
                const int n = (int) std::min ((size_t) blocks[b % 5], inLeft.size() - at);
                float* const ch[2] = { left.data() + at, right.data() + at };
                double* const chD[2] = { leftD.data() + at, rightD.data() + at };
                blockFloat.process (n, ch);
                blockDouble.process (n, chD);
                at += (size_t) n;
            }
            EXPECT_EQ (left, expectLeft) << "order " << order << " from " << edge[0];
            EXPECT_EQ (right, expectRight) << "order " << order << " from " << edge[0];
            // The double path keeps the double result; its float rounding is the float path's.
            for (size_t i = 0; i < inLeft.size(); ++i)
            {
                ASSERT_EQ ((float) leftD[i], expectLeft[i]) << "order " << order << " sample " << i;
                ASSERT_EQ ((float) rightD[i], expectRight[i]) << "order " << order << " sample " << i;
            }
        }
}

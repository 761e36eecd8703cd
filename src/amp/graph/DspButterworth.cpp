/*
 * Builds digital low-pass, high-pass and band-pass layouts from one analog prototype. Each setup
 * designs the prototype for its order and q, maps the poles and zeros entry by entry onto the z
 * plane, sets the reference frequency and gain, and only then passes the result to setLayout. The
 * low-pass and high-pass can first divide their frequency scale by the prototype's half-power
 * frequency, which is found numerically from its power loss.
 */
#include "amp/graph/DspButterworth.h"

#include <algorithm>
#include <cmath>

namespace Dsp
{

BandPassTransform::BandPassTransform (double wc2, double wc)
{
    a = std::cos ((wc + wc2) * 0.5) / std::cos ((wc - wc2) * 0.5);
    b = 1.0 / std::tan ((wc - wc2) * 0.5);
    a2 = a * a;
    b2 = b * b;
    ab2 = 2.0 * a * b;
}

std::pair<complex_t, complex_t> BandPassTransform::transform (complex_t c) const
{
    // A zero at infinity splits into z = -1 and z = 1, which gives the band-pass its nulls at half
    // the sample rate and at DC.
    if (isInfinity (c))
        return { complex_t (-1.0), complex_t (1.0) };

    // The plain bilinear map comes first; the band-pass substitution then turns the value into the
    // two roots of a quadratic.
    c = (1.0 + c) / (1.0 - c);
    const double k = b2 * (a2 - 1.0);
    const complex_t v = std::sqrt (4.0 * (k + 1.0) * c * c + 8.0 * (k - 1.0) * c + 4.0 * (k + 1.0));
    const complex_t d = 2.0 * (b - 1.0) * c + 2.0 * (1.0 + b);
    const complex_t u = ab2 * (c + 1.0);
    return { (u - v) / d, (u + v) / d };
}

namespace Butterworth
{

AnalogLowPass::AnalogLowPass()
{
    normalFrequency = 0.0;
    normalGain = 1.0;
}

void AnalogLowPass::design (int order, double q)
{
    reset();
    if (order <= 1)
    {
        add (-1.0, infinity());
        return;
    }

    // No caller passes q <= 0; it would put the pair at an undefined angle.
    if (! (q > 0.0))
        q = 1.0;

    constexpr double K = 0.7068583470577035;   // 0.225 pi
    complex_t pole;
    if (q >= 1.0)
    {
        // theta is pi/4 at q = 1, giving the pole -1 + j. A higher q moves the pole towards the
        // imaginary axis and sharpens the peak: q = 40 gives 0.475 pi and a real part of about
        // -0.079.
        const double theta = K * (q - 1.0) / 39.0 - 2.356194490192345 + pi;
        pole = complex_t (-1.0 / std::tan (theta), 1.0);
    }
    else
    {
        // Also pi/4 at q = 1, so the branches meet there. A lower q draws the pair towards the
        // real axis: q = 0.5 gives about -1 + 0.972j.
        const double theta = pi - (K * (1.0 / q - 1.0) / 49.0 + 2.356194490192345);
        pole = complex_t (-1.0, std::tan (theta));
    }
    addPoleZeroConjugatePairs (pole, infinity());

    if (order > 3)
    {
        // k starts at 3 because the q pair stands in for k = 1. Order 4 adds one pair at phi = 7
        // pi / 8, about -1.307 + 0.541j.
        for (int i = 0, k = 3; i < order / 2 - 1; ++i, k += 2)
        {
            const double phi = k * pi / (2.0 * order) + pi * 0.5;
            double re = 1.4142135623730951 * std::cos (phi);
            double im = 1.4142135623730951 * std::sin (phi);
            if (std::isnan (re)) re = 0.0;
            if (std::isnan (im)) im = 0.0;
            addPoleZeroConjugatePairs ({ re, im }, infinity());
        }
    }

    // The real pole goes in last. Loops over entries round the pole count up, so 5 poles make 3
    // entries.
    if (order % 2 == 1)
        add (-1.0, infinity());
}

namespace
{
    /** The prototype's power loss 1/|H(jw)|^2 (1 at DC) at x = w^2 and its
        slope in x: one factor per entry, a quadratic in x for a pair, linear
        for a real pole. */
    struct PowerLoss
    {
        double value, slope;
    };

    PowerLoss powerLossAt (const LayoutBase& proto, double x)
    {
        // Each factor is 1 at x = 0. The pair -1 + j gives (x^2 + 4) / 4, which reaches 2 at x =
        // 2.
        double value = 1.0, logSlope = 0.0;
        const int entries = (proto.getPoleCount() + 1) / 2;
        for (int i = 0; i < entries; ++i)
        {
            const complex_t p = proto[i].poles[0];
            const double re2 = p.real() * p.real(), im2 = p.imag() * p.imag();
            double factor, slope;
            if (proto[i].isSingle())
            {
                factor = 1.0 + x / re2;
                slope = 1.0 / re2;
            }
            else
            {
                const double r4 = (re2 + im2) * (re2 + im2);
                factor = (x * x + 2.0 * (re2 - im2) * x + r4) / r4;
                slope = (2.0 * x + 2.0 * (re2 - im2)) / r4;
            }
            value *= factor;
            logSlope += slope / factor;
        }
        return { value, value * logSlope };
    }

    /** The highest x in [0, top] where the loss reaches 2, for a loss that is
        at least 2 at top and may rise and fall below it: a scan down from top,
        then bisection of the last step. */
    double highestHalfPowerBelow (const LayoutBase& proto, double top)
    {
        constexpr int steps = 512;
        double hi = top, lo = 0.0;
        // The scan finds a lower bound at x = 0 at the latest, where the loss is 1. The bisection
        // then keeps lo below a loss of 2 and hi at or above it.
        for (int k = steps - 1; k >= 0; --k)
        {
            const double x = top * k / steps;
            if (powerLossAt (proto, x).value < 2.0)
            {
                lo = x;
                break;
            }
            hi = x;
        }
        for (int i = 0; i < 64; ++i)
        {
            const double mid = 0.5 * (lo + hi);
            (powerLossAt (proto, mid).value < 2.0 ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    }
}

double AnalogLowPass::halfPowerFrequency() const
{
    // Past the highest turning point of the pairs (x = im^2 - re^2) every
    // factor rises and is convex, so the loss is too: Newton's method started
    // above the crossing walks down to it without overshooting.
    double turn = 0.0;
    const int entries = (getPoleCount() + 1) / 2;
    for (int i = 0; i < entries; ++i)
    {
        const complex_t p = (*this)[i].poles[0];
        if (! (*this)[i].isSingle())
            turn = std::max (turn, p.imag() * p.imag() - p.real() * p.real());
    }
    if (entries == 0)
        return 1.0;
    if (powerLossAt (*this, turn).value >= 2.0)
        return std::sqrt (highestHalfPowerBelow (*this, turn));

    // Doubling finds a start at or above the crossing. For the pair -1 + j, x goes from 1 (loss
    // 1.25) to 2 (loss 2), so the result is sqrt(2).
    double x = std::max (turn, 1.0);
    for (int i = 0; i < 64 && powerLossAt (*this, x).value < 2.0; ++i)
        x *= 2.0;
    for (int i = 0; i < 100; ++i)
    {
        const auto loss = powerLossAt (*this, x);
        const double step = (loss.value - 2.0) / loss.slope;
        x -= step;
        // Written as a negation so that a NaN step ends the loop too.
        if (! (step > x * 1e-15))
            break;
    }
    return std::sqrt (x);
}

namespace
{
    complex_t bilinearLow (complex_t c, double f)
    {
        return isInfinity (c) ? complex_t (-1.0) : (1.0 + f * c) / (1.0 - f * c);
    }

    // The low-pass map negated, which mirrors the frequency axis: zeros at infinity land on z = 1
    // and block DC.
    complex_t bilinearHigh (complex_t c, double f)
    {
        return isInfinity (c) ? complex_t (1.0) : -(1.0 + f * c) / (1.0 - f * c);
    }

    // Mapping one member of a pair is enough, because both maps have real coefficients and send
    // conjugates to conjugates.
    template <typename Map>
    void transformEach (const LayoutBase& analog, LayoutBase& digital, Map map)
    {
        digital.reset();
        const int entries = (analog.getPoleCount() + 1) / 2;
        for (int i = 0; i < entries; ++i)
        {
            const auto& e = analog[i];
            if (e.isSingle())
                digital.add (map (e.poles[0]), map (e.zeros[0]));
            else
                digital.addPoleZeroConjugatePairs (map (e.poles[0]), map (e.zeros[0]));
        }
    }
}

void LowPassBase::setup (int order, double sampleRate, double cutoffHz, double q)
{
    analogProto.design (order, q);
    // The tangent makes up for the bilinear map's frequency warping: 12 kHz at 48 kHz gives f = 1.
    // With cornerAtCutoff, order 2 and q 1, f becomes 1 / sqrt(2).
    double f = std::tan (pi * cutoffHz / sampleRate);
    if (cornerAtCutoff)
        f /= analogProto.halfPowerFrequency();
    transformEach (analogProto, digitalProto, [f] (complex_t c) { return bilinearLow (c, f); });
    digitalProto.normalFrequency = analogProto.normalFrequency;
    digitalProto.normalGain = analogProto.normalGain;
    setLayout (digitalProto);
}

void HighPassBase::setup (int order, double sampleRate, double cutoffHz, double q)
{
    analogProto.design (order, q);
    // The reciprocal, because bilinearHigh mirrors the axis; the corner correction is still a
    // division.
    double f = 1.0 / std::tan (pi * cutoffHz / sampleRate);
    if (cornerAtCutoff)
        f /= analogProto.halfPowerFrequency();
    transformEach (analogProto, digitalProto, [f] (complex_t c) { return bilinearHigh (c, f); });
    digitalProto.normalFrequency = pi - analogProto.normalFrequency;
    digitalProto.normalGain = analogProto.normalGain;
    setLayout (digitalProto);
}

void BandPassBase::setup (int order, double sampleRate, double centreHz, double widthHz)
{
    analogProto.design (order, 0.7071);

    const double w = 2.0 * pi * widthHz / sampleRate;
    double wc2 = 2.0 * pi * centreHz / sampleRate - w * 0.5;
    // Taken before the lower edge is clamped, so that clamp does not move the upper edge.
    double wc = wc2 + w;
    if (wc2 < 1e-8)
        wc2 = 1e-8;
    if (wc > 3.141592643589793)
        wc = 3.141592643589793;

    const BandPassTransform bp (wc2, wc);
    digitalProto.reset();
    const int entries = (analogProto.getPoleCount() + 1) / 2;
    for (int i = 0; i < entries; ++i)
    {
        const auto& e = analogProto[i];
        const auto p = bp.transform (e.poles[0]);
        const auto z = bp.transform (e.zeros[0]);
        // A real pole yields two values that share one section; a pair yields two conjugate pairs,
        // one section each. Order 3 thus gives 2 + 1 = 3 sections.
        if (e.isSingle())
        {
            const complex_t poles[2] = { p.first, p.second };
            const complex_t zeros[2] = { z.first, z.second };
            digitalProto.addSecondOrder (poles, zeros);
        }
        else
        {
            digitalProto.addPoleZeroConjugatePairs (p.first, z.first);
            digitalProto.addPoleZeroConjugatePairs (p.second, z.second);
        }
    }

    // The reference is the geometric mean of the tangent-warped edges. Edges of 1140 and 2860 Hz
    // at 48 kHz give about 1810 Hz, not the 2000 Hz centre.
    const double wn = analogProto.normalFrequency;
    digitalProto.normalFrequency = 2.0 * std::atan (std::sqrt (std::tan ((wc + wn) * 0.5) * std::tan ((wc2 + wn) * 0.5)));
    digitalProto.normalGain = analogProto.normalGain;
    setLayout (digitalProto);
}

} // namespace Butterworth
} // namespace Dsp

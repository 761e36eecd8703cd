/*
 * Designs second-order filters and runs them, one section per channel. designInto checks the
 * request and computes normalised coefficients without touching the filter, takeDesign copies them
 * to the sections, and prepare does both in turn. The process methods advance the sections'
 * recursions, so a channel's blocks must arrive in order. The response methods read section 0
 * alone, which stands for all sections because they share one design.
 */
#include "amp/graph/BiquadFilter.h"

#include <cmath>
#include <complex>

BiquadFilter::BiquadFilter (int numChannels) : sections ((size_t) std::max (1, numChannels)) {}

void BiquadFilter::prepare (RBJFilterType type, float sampleRate, float freq, float qIn, float gainDb)
{
    // Designing into a local first means a refused request leaves the sections as they were.
    RBJBiquad designed;
    if (designInto (type, sampleRate, freq, qIn, gainDb, designed))
        takeDesign (designed);
}

void BiquadFilter::takeDesign (const RBJBiquad& designed)
{
    sections[0].sampleRate = designed.sampleRate;
    for (auto& s : sections)
        s.copyCoefficientsFrom (designed);
}

bool BiquadFilter::designInto (RBJFilterType type, float sampleRate, float freq, float qIn, float gainDb, RBJBiquad& s) const
{
    // Written as a negation so that a NaN rate is refused along with zero and negative ones.
    if (! (sampleRate > 0.0f) || freq < 0.0f || (double) qIn < 0.000001)
        return false;
    // A value cast from outside the enum would match no case below, and the starting ones and
    // zeros would pass as a valid, neutral design.
    if ((int) type < 0 || (int) type > 4)
        return false;

    // A q of 1 becomes 0.7071, the Butterworth value, so callers' q counts relative to a maximally
    // flat response.
    const double q = convertQ (qIn);
    s.sampleRate = sampleRate;
    // Radians per sample: 1000 Hz at a rate of 48000 gives about 0.131.
    const double w0 = (double) freq * 6.283185307179586 / (double) sampleRate;
    const double sn = std::sin (w0), cs = std::cos (w0);
    // The square root of the linear gain, since the formulas apply it twice: +6 dB gives A of
    // about 1.413, and A * A is about 1.995.
    const double A = std::pow (10.0, (double) gainDb / 40.0);
    double a0 = 1.0, b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    switch (type)
    {
        case RBJFilterType::HighPass:
        case RBJFilterType::LowPass:
        {
            const double alpha = sn / (2.0 * q);
            // The two types differ only in the sign of the cosine: low-pass has b0 = (1 - cs) / 2
            // and b1 = 1 - cs, high-pass b0 = (1 + cs) / 2 and b1 = -(1 + cs).
            const double sign = type == RBJFilterType::HighPass ? 1.0 : -1.0;
            a0 = 1.0 + alpha;
            b0 = (1.0 + sign * cs) * 0.5;
            b1 = -sign * (1.0 + sign * cs);
            b2 = b0;
            a1 = -2.0 * cs;
            a2 = 1.0 - alpha;
            break;
        }
        case RBJFilterType::LowShelf:
        {
            // With these terms the coefficient sums at 0 Hz have the ratio A * A, the full shelf
            // gain, while the gain at half the rate is 1.
            const double beta = std::sqrt (A) / q * sn;
            a0 = (A + 1.0) + (A - 1.0) * cs + beta;
            b0 = A * ((A + 1.0) - (A - 1.0) * cs + beta);
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cs);
            b2 = A * ((A + 1.0) - (A - 1.0) * cs - beta);
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cs);
            a2 = (A + 1.0) + (A - 1.0) * cs - beta;
            break;
        }
        case RBJFilterType::HighShelf:
        {
            // The low shelf with the cosine terms' signs turned round, so the full gain lies at
            // half the rate and 0 Hz keeps a gain of 1.
            const double beta = std::sqrt (A) / q * sn;
            a0 = (A + 1.0) - (A - 1.0) * cs + beta;
            b0 = A * ((A + 1.0) + (A - 1.0) * cs + beta);
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cs);
            b2 = A * ((A + 1.0) + (A - 1.0) * cs - beta);
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cs);
            a2 = (A + 1.0) - (A - 1.0) * cs - beta;
            break;
        }
        case RBJFilterType::Peak:
        {
            const double alpha = sn * std::sinh (0.6931471805599453 / (2.0 * q) * w0 / sn);
            a0 = 1.0 + alpha / A;
            b0 = 1.0 + alpha * A;
            b1 = -2.0 * cs;
            b2 = 1.0 - alpha * A;
            a1 = -2.0 * cs;
            a2 = 1.0 - alpha / A;
            break;
        }
    }

    // Dividing by a0 makes the leading feedback coefficient 1, so five numbers describe the
    // section.
    s.b0 = b0 / a0;
    s.b1 = b1 / a0;
    s.b2 = b2 / a0;
    s.a1 = a1 / a0;
    s.a2 = a2 / a0;
    return true;
}

void BiquadFilter::process (int numSamples, float* const* channels)
{
    if (sections.size() != 2)
    {
        for (size_t c = 0; c < sections.size(); ++c)
            process ((int) c, channels[c], channels[c], numSamples);
        return;
    }
    // Both channels in one pass: their recursions overlap in the processor.
    auto& left = sections[0];
    auto& right = sections[1];
    float* const l = channels[0];
    float* const r = channels[1];
    for (int i = 0; i < numSamples; ++i)
    {
        l[i] = (float) left.tick ((double) l[i]);
        r[i] = (float) right.tick ((double) r[i]);
    }
}

void BiquadFilter::processMono (int numSamples, float* samples)
{
    process (0, samples, samples, numSamples);
}

void BiquadFilter::process (int channel, const float* input, float* output, int numSamples)
{
    // The channel is not checked and must be below getNumChannels(). Input and output may be the
    // same buffer, as each sample is read before its place is written.
    auto& s = sections[(size_t) channel];
    for (int i = 0; i < numSamples; ++i)
        output[i] = (float) s.tick ((double) input[i]);
}

namespace
{
    struct FloatCoefficients
    {
        float b0, b1, b2, a1, a2;

        float responseDb (float w) const
        {
            const std::complex<float> z1 (std::cos (w), -std::sin (w));
            const std::complex<float> z2 (std::cos (2.0f * w), -std::sin (2.0f * w));
            const std::complex<float> h = (b0 + b1 * z1 + b2 * z2) / (1.0f + a1 * z1 + a2 * z2);
            const float m = std::hypot (h.real(), h.imag());
            // Zero and NaN both fail this test and give the -100 dB floor instead of reaching the
            // logarithm.
            if (! (m > 0.0f))
                return -100.0f;
            return std::max (-100.0f, 20.0f * std::log10 (m));
        }
    };

    FloatCoefficients toFloat (const RBJBiquad& s)
    {
        return { (float) s.b0, (float) s.b1, (float) s.b2, (float) s.a1, (float) s.a2 };
    }
}

// The frequency is in radians per sample, not Hz: half the sample rate is pi.
float BiquadFilter::magnitudeResponse (float frequency) const
{
    return toFloat (sections[0]).responseDb (frequency);
}

void BiquadFilter::calculateMagnitudeResponse (const std::vector<float>& frequencies,
                                               std::vector<float>& magnitudesDb) const
{
    magnitudesDb.resize (frequencies.size());
    const auto c = toFloat (sections[0]);
    for (size_t i = 0; i < frequencies.size(); ++i)
        magnitudesDb[i] = c.responseDb (frequencies[i]);
}

void BiquadFilter::reset()
{
    for (auto& s : sections)
        s.reset();
}

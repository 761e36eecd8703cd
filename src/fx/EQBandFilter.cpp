/*
 * Runs one EQ band as a state-variable filter and keeps a cookbook design of the same settings
 * beside it for the display. prepare stores the new settings as target and their tuning as rest;
 * run then either plays rest or lets stepGlide move heard towards target and retune every few
 * samples. tick is the recursion for one sample. Type and rate are not part of a glide: changing
 * either switches at once.
 */
#include "fx/EQBandFilter.h"

#include <algorithm>
#include <cmath>

EQBandFilter::EQBandFilter (int numChannels) : states ((size_t) std::max (1, numChannels)) {}

void EQBandFilter::prepare (RBJFilterType newType, float rate, float freq, float q, float gainDb)
{
    RBJBiquad designed;
    // Settings that designInto turns down leave the band and the displayed curve as they were.
    if (! shape.designInto (newType, rate, freq, q, gainDb, designed))
        return;
    shape.takeDesign (designed);

    Settings s;
    // Above the Nyquist frequency the cookbook design folds back; the
    // state-variable tuning would not. No band is set there at 44.1 kHz or above.
    s.octaves = std::log2 (std::max (1.0e-3, std::min ((double) freq, 0.4999 * (double) rate)));
    s.gainDb = (double) gainDb;
    s.qOctaves = std::log2 ((double) q);

    // A glide interpolates only frequency, gain and Q. Between two types or two rates there is
    // nothing to interpolate, so such a change takes effect directly.
    const bool sameShape = newType == type && (double) rate == sampleRate;
    if (sameShape && s.octaves == target.octaves && s.gainDb == target.gainDb && s.qOctaves == target.qOctaves)
        return;   // a glide towards these settings runs on undisturbed
    const bool glide = played && sameShape;
    type = newType;
    sampleRate = (double) rate;
    target = s;
    // tune reads type and sampleRate, so both must be set before this call.
    rest = tune (target);
    if (! glide)
    {
        heard = target;
        running = rest;
        glideLeft = 0;
        return;
    }
    // Starting from heard rather than the old target lets a change in the middle of a glide go on
    // from the point reached, without a jump. At 44100 Hz the glide lasts 44 samples, or 11 steps
    // of 4.
    from = heard;
    glideLength = std::max (1, (int) std::lround (glideSeconds * sampleRate));
    glideLeft = glideLength;
}

EQBandFilter::Tuning EQBandFilter::tune (const Settings& s) const
{
    // The cookbook's bands are the bilinear transforms of analogue
    // prototypes prewarped at w0; the trapezoidal state-variable filter is
    // that same transform of the same prototypes (Simper, "Linear
    // trapezoidal integrated SVF", 2013), so at rest the two agree.
    const double qUser = std::exp2 (s.qOctaves);
    const double q = (double) shape.convertQ ((float) qUser);
    const double w0 = std::exp2 (s.octaves) * 6.283185307179586 / sampleRate;
    const double A = std::pow (10.0, s.gainDb / 40.0);
    double g = std::tan (0.5 * w0), k = 1.0 / q;
    Tuning t;
    // The mix starts as the plain input (m0 = 1, m1 = m2 = 0) and each case sets only what
    // differs. At 0 Hz the band-pass is 0 and the low-pass equals the input, so a low shelf gives
    // 1 + (A * A - 1) = A * A there, and a high shelf A * A + (1 - A * A) = 1.
    switch (type)
    {
        case RBJFilterType::Peak:
        {
            // The cookbook's peak takes its Q as a bandwidth in octaves.
            const double sn = std::sin (w0);
            const double alpha = sn * std::sinh (0.6931471805599453 / (2.0 * q) * w0 / sn);
            // At the centre the band-pass is the input divided by k, so the mix gives 1 + (A * A -
            // 1) = A * A. For +12 dB, A is 1.995 and the gain 3.98; for 0 dB, m1 is 0 and the
            // input passes unchanged.
            k = 2.0 * alpha / (sn * A);
            t.m1 = k * (A * A - 1.0);
            break;
        }
        case RBJFilterType::LowShelf:
            g /= std::sqrt (A);
            t.m1 = k * (A - 1.0);
            t.m2 = A * A - 1.0;
            break;
        case RBJFilterType::HighShelf:
            g *= std::sqrt (A);
            t.m0 = A * A;
            t.m1 = k * (1.0 - A) * A;
            t.m2 = 1.0 - A * A;
            break;
        case RBJFilterType::LowPass:
            t.m0 = 0.0;
            t.m2 = 1.0;
            break;
        case RBJFilterType::HighPass:
            t.m1 = -k;
            t.m2 = -1.0;
            break;
    }
    t.a1 = 1.0 / (1.0 + g * (g + k));
    t.a2 = g * t.a1;
    t.a3 = g * t.a2;
    return t;
}

int EQBandFilter::stepGlide (int available)
{
    // A step also ends with the block. The share below counts samples, not steps, so short blocks
    // do not stretch the glide.
    const int n = std::min ({ glideStep, available, glideLeft });
    glideLeft -= n;
    if (glideLeft == 0)
    {
        // The last step copies the target and its ready tuning, so the glide ends on them exactly,
        // without rounding.
        heard = target;
        running = rest;
        return n;
    }
    // With a glide of 44 samples the first step leaves 40, so the share is 1 - 40 / 44 = 0.09. The
    // step plays at the settings of its end.
    const double share = 1.0 - (double) glideLeft / (double) glideLength;
    heard.octaves = from.octaves + (target.octaves - from.octaves) * share;
    heard.gainDb = from.gainDb + (target.gainDb - from.gainDb) * share;
    heard.qOctaves = from.qOctaves + (target.qOctaves - from.qOctaves) * share;
    running = tune (heard);
    return n;
}

double EQBandFilter::tick (State& s, const Tuning& t, double x)
{
    // Solves both integrators for this sample without a delay in the loop: v1 is the band-pass, v2
    // the low-pass. Each state then becomes twice the output less the old state, which is the
    // trapezoidal rule.
    const double v3 = x - s.ic2;
    const double v1 = t.a1 * s.ic1 + t.a2 * v3;
    const double v2 = s.ic2 + t.a2 * s.ic1 + t.a3 * v3;
    s.ic1 = 2.0 * v1 - s.ic1;
    s.ic2 = 2.0 * v2 - s.ic2;
    return t.m0 * x + t.m1 * v1 + t.m2 * v2;
}

template <int Channels>
void EQBandFilter::run (int numSamples, float* const* channels)
{
    played = true;
    for (int done = 0; done < numSamples;)
    {
        // At rest the remaining samples run in one go at a fixed tuning.
        const int n = glideLeft > 0 ? stepGlide (numSamples - done) : numSamples - done;
        const Tuning t = running;
        if constexpr (Channels == 2)
        {
            // Both channels in one pass: their recursions overlap in the processor.
            auto& left = states[0];
            auto& right = states[1];
            float* const l = channels[0] + done;
            float* const r = channels[1] + done;
            for (int i = 0; i < n; ++i)
            {
                l[i] = (float) tick (left, t, (double) l[i]);
                r[i] = (float) tick (right, t, (double) r[i]);
            }
        }
        else
        {
            auto& s = states[0];
            float* const data = channels[0] + done;
            for (int i = 0; i < n; ++i)
                data[i] = (float) tick (s, t, (double) data[i]);
        }
        done += n;
    }
}

void EQBandFilter::process (int numSamples, float* const* channels)
{
    if (states.size() >= 2)
        run<2> (numSamples, channels);
    else
        run<1> (numSamples, channels);
}

void EQBandFilter::processMono (int numSamples, float* samples)
{
    float* const channels[1] = { samples };
    run<1> (numSamples, channels);
}

void EQBandFilter::process (int channel, const float* input, float* output, int numSamples)
{
    // One channel at a time: only channel 0 moves the glide on; the others
    // play at the tuning it has reached.
    if (channel == 0)
    {
        std::copy (input, input + numSamples, output);
        processMono (numSamples, output);
        return;
    }
    auto& s = states[(size_t) std::min (channel, (int) states.size() - 1)];
    for (int i = 0; i < numSamples; ++i)
        output[i] = (float) tick (s, running, (double) input[i]);
}

void EQBandFilter::calculateMagnitudeResponse (const std::vector<float>& frequencies,
                                               std::vector<float>& magnitudesDb) const
{
    shape.calculateMagnitudeResponse (frequencies, magnitudesDb);
}

float EQBandFilter::magnitudeResponse (float frequency) const
{
    return shape.magnitudeResponse (frequency);
}

void EQBandFilter::reset()
{
    for (auto& s : states)
        s = State {};
    // heard has to follow target here, because the next glide starts from it.
    heard = target;
    running = rest;
    glideLeft = 0;
    played = false;
}

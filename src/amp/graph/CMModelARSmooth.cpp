/*
 * Limits by a gain drawn from a peak envelope instead of from the sample itself, then low-passes
 * the result. Each block acquires its table once and uses it throughout. limit handles a single
 * channel, with or without a table; limitPair interleaves two channels when a table is there and
 * otherwise calls limit for each. Both keep the envelopes in locals, loading them from the
 * detector and storing them back at the end.
 */
#include "amp/graph/CMModelARSmooth.h"
#include "amp/graph/FastDecibels.h"

#include <cmath>

CMModelARSmooth::CMModelARSmooth (float thresholdDb, float attack, float release, float hz, bool, float)
    : CMModelARSmooth (TableWhenChosen {}, thresholdDb, attack, release, hz)
{
    buildTable();
}

CMModelARSmooth::CMModelARSmooth (TableWhenChosen when, float thresholdDb, float attack, float release, float hz)
    : CMModel (when, thresholdDb), detector (attack, release), lowpassHz (hz)
{
    // Designed for 44100 Hz; setSampleRate passes on another rate.
    lowpass.createLPF (44100.0f, hz, 1.0f, 2);
}

void CMModelARSmooth::limit (int n, float* x, double& envelope, const LimiterTable& t) const
{
    // The envelope, the follower's coefficients and the table's numbers stay
    // in locals for the whole run.
    const auto follower = detector.step();
    const LimiterTable::Lookup lookup (t.table);
    const double clipLevel = t.clipLevel;
    double e = envelope;
    if (! t.valid)
    {
        // No table yet: only full scale is limited.
        for (int i = 0; i < n; ++i)
        {
            e = follower.follow (e, std::abs ((double) x[i]));
            // With clipLevel at 0.5 and e at 1.25 the gain is 0.4, so a sample of -1.25 becomes
            // -0.5.
            if (e >= 1.0)
                x[i] = (float) (x[i] * (clipLevel / e));
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            e = follower.follow (e, std::abs ((double) x[i]));
            // The gain follows the envelope, so a quiet sample just after a peak is turned down as
            // well.
            if (e >= 1.0)
                x[i] = (float) (x[i] * (clipLevel / e));
            else if (e > minValue_)   // above -60 dB: inside the table
                x[i] = (float) (x[i] * lookup.gainAt (FastDecibels::fromGain (e)));
        }
    }
    // Without this the next block would start from the old envelope and its gain would jump.
    envelope = e;
}

void CMModelARSmooth::limitPair (int n, float* const* ch, const LimiterTable& t)
{
    if (! t.valid)
    {
        for (int c = 0; c < 2; ++c)
            limit (n, ch[c], detector.envelope[c], t);
        return;
    }
    const auto follower = detector.step();
    const LimiterTable::Lookup lookup (t.table);
    const double clipLevel = t.clipLevel;
    // Must keep the same limits and order of tests as limit(), or stereo and mono would sound
    // different.
    const auto shape = [&] (float x, double e) -> float
    {
        if (e >= 1.0)
            return (float) (x * (clipLevel / e));
        if (e > minValue_)
            return (float) (x * lookup.gainAt (FastDecibels::fromGain (e)));
        return x;
    };
    float* const left = ch[0];
    float* const right = ch[1];
    double el = detector.envelope[0], er = detector.envelope[1];
    for (int i = 0; i < n; ++i)
    {
        // Each channel follows its own envelope, so a peak on the left leaves the right's gain
        // alone.
        el = follower.follow (el, std::abs ((double) left[i]));
        er = follower.follow (er, std::abs ((double) right[i]));
        left[i] = shape (left[i], el);
        right[i] = shape (right[i], er);
    }
    detector.envelope[0] = el;
    detector.envelope[1] = er;
}

void CMModelARSmooth::process (int n, float* x)
{
    limit (n, x, detector.envelope[0], tables.acquire());
    if (lowpassEnabled)
        lowpass.process (n, x);
}

void CMModelARSmooth::process (int n, float* const* ch)
{
    limitPair (n, ch, tables.acquire());
    if (lowpassEnabled)
        lowpass.process (n, ch);
}

void CMModelARSmooth::setSampleRate (float fs)
{
    // Names the AmpProcessor version outright, so an override in a class between is not run.
    AmpProcessor::setSampleRate (fs);
    if (lowpassEnabled)
        lowpass.setSampleRate (fs);
    detector.setSampleRate (fs);
}

void CMModelARSmooth::reset()
{
    KVAmpCompressorBasic::reset();
    if (lowpassEnabled)
        lowpass.reset();
    detector.reset();
}

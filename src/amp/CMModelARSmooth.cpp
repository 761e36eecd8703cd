/*
 * Limits peaks by following the signal's envelope and scaling each sample with a gain that depends
 * on it. Both process() versions take the current table once per block, run shapeSample() and then
 * the optional lowpass.
 */
#include "amp/CMModelARSmooth.h"

CMModelARSmooth::CMModelARSmooth (float thresholdDb, float attack, float release, float hz, bool, float)
    : CMModel (thresholdDb), detector (attack, release), lowpassHz (hz)
{
    lowpass.createLPF (44100.0f, hz, 1.0f, 2);
}

float CMModelARSmooth::shapeSample (float x, double& e, const LimiterTable& t) const
{
    e = detector.follow (e, std::abs ((double) x));
    // At or above full scale the table is not used: with an envelope of 2 and a clip level of 1,
    // the sample is halved.
    if (e >= 1.0)
        return (float) (x * (t.clipLevel / e));
    if (e > minValue_ && t.valid)
    {
        const double level = std::max (-100.0, 20.0 * std::log10 (e));
        return (float) (x * t.gainAt (level));
    }
    return x;
}

void CMModelARSmooth::process (int n, float* x)
{
    const auto& t = tables.acquire();
    for (int i = 0; i < n; ++i)
        x[i] = shapeSample (x[i], detector.envelope[0], t);
    if (lowpassEnabled)
        lowpass.getFilter()->processMono (n, x);
}

void CMModelARSmooth::process (int n, float* const* ch)
{
    // One table serves the whole block, while each channel keeps its own envelope, so their gains
    // can differ.
    const auto& t = tables.acquire();
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            ch[c][i] = shapeSample (ch[c][i], detector.envelope[c], t);
    if (lowpassEnabled)
        lowpass.getFilter()->process (n, ch);
}

void CMModelARSmooth::setSampleRate (float fs)
{
    AmpProcessor::setSampleRate (fs);
    if (lowpassEnabled)
        lowpass.setSampleRate (fs);
    detector.setSampleRate (fs);
}

void CMModelARSmooth::reset()
{
    AmpProcessor::reset();
    if (lowpassEnabled)
        lowpass.reset();
    detector.reset();
}

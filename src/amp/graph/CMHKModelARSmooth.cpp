/*
 * Scales each sample down when its channel's peak envelope exceeds the threshold, then runs the
 * optional low-pass over the limited block. The envelopes live in the detector and carry over from
 * block to block, one per channel, while the channels share one threshold ramp.
 */
#include "amp/graph/CMHKModelARSmooth.h"

CMHKModelARSmooth::CMHKModelARSmooth (float thresholdDb, float attack, float release, bool lp, float hz)
    : CMHKModel (1.0f, 8820), detector (attack, release), lowpassEnabled (lp)
{
    setThreshold (thresholdDb);
    takeOverThreshold();
    if (lp)
    {
        lowpassHz = hz;
        lowpass.createLPF (44100.0f, hz, 1.0f, 2);
    }
}

void CMHKModelARSmooth::process (int n, float* x)
{
    takeOverThreshold();
    for (int i = 0; i < n; ++i)
    {
        const double t = threshold.getNextValue();
        auto& e = detector.envelope[0];
        e = detector.follow (e, std::abs ((double) x[i]));
        // With t at 0.5 and e at 0.8 the gain is 0.625, so a sample of -0.8 becomes -0.5.
        if (e > t)
            x[i] = (float) (x[i] * (t / e));
    }
    if (lowpassEnabled)
        lowpass.process (n, x);
}

void CMHKModelARSmooth::process (int n, float* const* ch)
{
    takeOverThreshold();
    for (int i = 0; i < n; ++i)
    {
        // Taken outside the channel loop; inside it the ramp would run twice as fast in stereo.
        const double t = threshold.getNextValue();
        for (int c = 0; c < 2; ++c)
        {
            auto& e = detector.envelope[c];
            e = detector.follow (e, std::abs ((double) ch[c][i]));
            if (e > t)
                ch[c][i] = (float) (ch[c][i] * (t / e));
        }
    }
    if (lowpassEnabled)
        lowpass.process (n, ch);
}

void CMHKModelARSmooth::setSampleRate (float fs)
{
    setThresholdRampRate (fs);
    if (lowpassEnabled)
        lowpass.setSampleRate (fs);
    detector.setSampleRate (fs);
}

void CMHKModelARSmooth::reset()
{
    KVAmpCompressorBasic::reset();
    if (lowpassEnabled)
        lowpass.reset();
    detector.reset();
}

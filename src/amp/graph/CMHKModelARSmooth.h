#pragma once

#include "amp/graph/AmpPeakDetector.h"
#include "amp/graph/CMHKModel.h"
#include "amp/graph/KVAmpFilter.h"

/** A hard-knee limiter following a peak envelope, optionally followed by a
    second-order Butterworth low-pass. The threshold holds the given level
    from the first block; a later change glides over 8820 samples. */
class CMHKModelARSmooth : public CMHKModel
{
public:
    CMHKModelARSmooth (float thresholdDb, float attack, float release, bool lowpass, float lowpassHz);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    void setSampleRate (float fs) override;
    void reset() override;

    /** The model's own low-pass, for knobs that move its frequency. */
    KVAmpFilter& getLowpass() { return lowpass; }

private:
    AmpPeakDetector detector;
    bool lowpassEnabled;
    KVAmpFilter lowpass;
    float lowpassHz = 0.0f;
};

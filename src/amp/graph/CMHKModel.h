#pragma once

#include "amp/graph/KVAmpCompressorBasic.h"

/** A hard clipper at plus and minus the ramped threshold. */
class CMHKModel : public KVAmpCompressorBasic
{
public:
    explicit CMHKModel (float thresholdDb);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    /** Threshold ramp floor(0.2 fs); jumps to the target. The node's rate is kept. */
    void setSampleRate (float fs) override { setThresholdRampRate (fs); }

protected:
    CMHKModel (float thresholdLinear, int rampLength) : KVAmpCompressorBasic (thresholdLinear, rampLength) {}
};

#pragma once

#include "amp/graph/AmpPeakDetector.h"
#include "amp/graph/CMModel.h"
#include "amp/graph/KVAmpFilter.h"

/** The soft-knee limiter driven by a peak envelope, followed by a
    second-order Butterworth low-pass. */
class CMModelARSmooth : public CMModel
{
public:
    CMModelARSmooth (float thresholdDb, float attack, float release, float lowpassHz, bool = true, float = 0.0f);
    /** As above, its table waiting for buildTable() (see CMModel). */
    CMModelARSmooth (TableWhenChosen, float thresholdDb, float attack, float release, float lowpassHz);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    void setSampleRate (float fs) override;
    void reset() override;

    const AmpPeakDetector& getDetector() const { return detector; }
    /** The model's own low-pass, for knobs that move its frequency. */
    KVAmpFilter& getLowpass() { return lowpass; }

private:
    /** Follows the envelope of one channel and limits it in place. */
    void limit (int numSamples, float* samples, double& envelope, const LimiterTable& t) const;
    /** Both channels in one pass, each exactly as limit() does it: the two
        envelopes' recursions overlap in the processor. */
    void limitPair (int numSamples, float* const* channels, const LimiterTable& t);

    AmpPeakDetector detector;
    bool lowpassEnabled = true;
    KVAmpFilter lowpass;
    float lowpassHz;
};

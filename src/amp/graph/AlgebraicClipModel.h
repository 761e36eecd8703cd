#pragma once

#include "amp/graph/KVAmpCompressorBasic.h"

/** A smooth clipper after a drive gain: y = x / (|x|^2.505 + 1)^0.40096232,
    worked to within 1e-6 of the curve (-120 dB) four samples at a time. */
class AlgebraicClipModel : public KVAmpCompressorBasic
{
public:
    /** Drive as setDist(dist) gives it. */
    explicit AlgebraicClipModel (float dist = 0.0f);

    /** drive = 1.035395^(150 amount) * 0.988592 (any thread). */
    void setDist (float amount) override;
    float getDriveGain() const { return driveGain.load(); }

    static float driveFor (float amount);
    static float shape (float x);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;

private:
    std::atomic<float> dist;
    std::atomic<float> driveGain;
};

#pragma once

#include "amp/graph/SmoothedRBJBiquad.h"

/** The smoothed biquad for a stereo voice: one coefficient ramp and mix
    shared by both channels, one filter state per channel. */
class SmoothedRBJBiquadStereo : public SmoothedRBJBiquad
{
public:
    /** Clears both channels' state and the mix (to 0, no ramp); the
        coefficient ramps keep running. */
    void reset() override;

    /** One stereo frame in place. */
    void processFrame (float& left, float& right);

private:
    double channelIn1[2] {}, channelIn2[2] {}, channelOut1[2] {}, channelOut2[2] {};
};

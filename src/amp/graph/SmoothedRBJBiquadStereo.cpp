/*
 * Filters stereo frames in place with one set of gliding coefficients and a separate history for
 * each channel. After reset the output is dry until a new mix target is set.
 */
#include "amp/graph/SmoothedRBJBiquadStereo.h"

void SmoothedRBJBiquadStereo::reset()
{
    mix.setCurrentAndTargetValue (0.0f);
    for (int c = 0; c < 2; ++c)
        channelIn1[c] = channelIn2[c] = channelOut1[c] = channelOut2[c] = 0.0;
}

void SmoothedRBJBiquadStereo::processFrame (float& left, float& right)
{
    // Fetched once per frame, outside the channel loop; a fetch per channel would halve the glide
    // time and give the two sides different coefficients.
    const auto k = nextCoefficients();
    float* samples[2] = { &left, &right };
    double y[2];
    for (int c = 0; c < 2; ++c)
    {
        const double x = (double) *samples[c];
        y[c] = k.b0 * x + k.b1 * channelIn1[c] + k.b2 * channelIn2[c] - k.a1 * channelOut1[c] - k.a2 * channelOut2[c];
        channelIn2[c] = channelIn1[c];
        channelIn1[c] = x;
        channelOut2[c] = channelOut1[c];
        channelOut1[c] = y[c];
    }
    const float m = mix.getNextValue();
    for (int c = 0; c < 2; ++c)
        *samples[c] = (float) ((double) *samples[c] * (double) (1.0f - m) + y[c] * (double) m);
}

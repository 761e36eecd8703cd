/*
 * Evaluates a three-point knob curve, with slopes and dB values prepared in the constructor so
 * that a lookup needs little work. Outside the end points the curve holds its end values.
 */
#include "amp/graph/GainHelperV2.h"

#include <algorithm>
#include <cmath>

float gainToDb (float y)
{
    // The negated test also sends NaN to the floor.
    if (! (y > 0.0f))
        return -100.0f;
    return std::max (-100.0f, 20.0f * std::log10 (y));
}

float dbToGain (float d)
{
    return d <= -100.0f ? 0.0f : std::pow (10.0f, 0.05f * d);
}

GainHelperV2::GainHelperV2 (float a0, float a1, float a2, float b0, float b1, float b2)
    : x0 (a0), x1 (a1), x2 (a2), y0 (b0), y1 (b1), y2 (b2),
      dx01 (a1 - a0), dx12 (a2 - a1), dy01 (b1 - b0), dy12 (b2 - b1),
      ydB0 (gainToDb (b0)), ydB1 (gainToDb (b1)), dydB01 (ydB1 - ydB0), dydB12 (gainToDb (b2) - ydB1)
{
}

float GainHelperV2::linear (float v) const
{
    // With x0 equal to x1, this test and the one against x1 leave no value that would divide by
    // dx01.
    if (v <= x0)
        return y0;
    if (v >= x2)
        return y2;
    if (v <= x1)
        return y0 + (v - x0) / dx01 * dy01;
    return y1 + (v - x1) / dx12 * dy12;
}

float GainHelperV2::geometric (float v) const
{
    if (v <= x0)
        return y0;
    if (v >= x2)
        return y2;
    if (v <= x1)
        return dbToGain (ydB0 + (v - x0) / dx01 * dydB01);
    return dbToGain (ydB1 + (v - x1) / dx12 * dydB12);
}

GainHelperV2 GainHelperV2::relative() const
{
    // Differences can be zero or negative, which have no dB value, so read the result with
    // linear().
    return { x0, x1, x2, y0 - y1, 0.0f, y2 - y1 };
}

GainHelperV2 GainHelperV2::shifted (float dB) const
{
    return { x0, x1, x2, y0 + dB, y1 + dB, y2 + dB };
}

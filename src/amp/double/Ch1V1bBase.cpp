/*
 * Evaluates a tabulated plate curve as cubic pieces and sets up the coupling network shared by the
 * derived stages.
 */
#include "amp/double/Ch1V1bBase.h"

namespace MesaDouble3CH
{
const float Ch1V1bBase::ppTable_[7][4] = {
    { -0.15128f, 0.0f, -1.8036f, 394.91f },       { 0.063762f, -2.2692f, -13.15f, 366.98f },
    { 0.29501f, -1.3128f, -31.059f, 252.47f },    { -0.1798f, 3.1124f, -22.061f, 101.23f },
    { -0.018443f, 0.41543f, -4.4214f, 46.266f },  { -0.0057902f, 0.13878f, -1.6504f, 32.239f },
    { 0.0010328f, 0.051929f, -0.6968f, 26.733f },
};

Ch1V1bBase::Ch1V1bBase (float sampleRate) : T ((double) (1.0f / sampleRate))
{
    float b = start;
    for (int i = 0; i < 7; ++i, b += step)
        breaks.push_back (b);
    sp2.calculateDCRes();
}

float Ch1V1bBase::pieceCurve (float x) const noexcept
{
    int i = (int) ((x - start) * invStep);
    // Clamps the piece index to 0..6. For x = 7 the index is 3, the break 5 and d = 2, giving
    // about 68.12.
    i = i >= 7 ? 6 : (i < 0 ? 0 : i);
    const float d = x - breaks[(size_t) i];
    const float* c = ppTable_[i];
    const float d2 = d * d;
    const float d3 = d * d2;
    return c[0] * d3 + (c[1] * d2 + (c[2] * d + c[3]));
}
} // namespace MesaDouble3CH

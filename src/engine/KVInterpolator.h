#pragma once

#include <cstdint>

/** The optimal 4-point, third-order interpolator for 2x-oversampled data in
    z-form (Niemitalo, "Polynomial Interpolators for High-Quality Resampling
    of Oversampled Audio", 2001, table "4-point, 3rd-order optimal 2x"). */
struct KVInterpolator
{
    static float interpolate (float ym1, float y0, float y1, float y2, float t)
    {
        const float z = t - 0.5f;
        const float even1 = y1 + y0, odd1 = y1 - y0;
        const float even2 = y2 + ym1, odd2 = y2 - ym1;
        const float c0 = 0.45868972f * even1 + 0.04131402f * even2;
        const float c1 = 0.48068026f * odd1 + 0.17577925f * odd2;
        const float c2 = -0.246185f * even1 + 0.24614027f * even2;
        const float c3 = -0.36030924f * odd1 + 0.10174986f * odd2;
        return ((c3 * z + c2) * z + c1) * z + c0;
    }

    /** The value at each of count positions in an array of frames of
        `stride` floats (1 or 2; the first channel is read): position j lies
        fractions[j] frames past the frame after data[offsets[j]], and a
        fraction of 0 gives that frame itself. The same arithmetic as
        interpolate, to the bit, four positions at a time where the
        processor has the vector instructions for it. */
    static void interpolateAt (const float* data, int stride, const int32_t* offsets, const float* fractions,
                               float* out, int count);
};

/*
 * Evaluates the interpolation polynomial at many positions in one call. interpolateAt turns the
 * run-time stride into a template argument, then interpolateFrames takes the positions in groups
 * of four through the SSE2 path and the rest through the scalar formula. Each position reads four
 * consecutive frames starting at its offset, so the caller must keep all four inside data.
 */
#include "engine/KVInterpolator.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace
{
#if defined(__SSE2__)
/** The four frames from p on (every second float when stereo), one lane each. */
template <int Stride>
__m128 framesAt (const float* p)
{
    if (Stride == 1)
        return _mm_loadu_ps (p);
    // The mask keeps floats 0 and 2 of each load: p[0], p[2], p[4], p[6]. The loads span p[0] to
    // p[7], so the last frame's second channel must be readable too.
    return _mm_shuffle_ps (_mm_loadu_ps (p), _mm_loadu_ps (p + 4), _MM_SHUFFLE (2, 0, 2, 0));
}

/** Four positions: lane i of each tap is position i's frame, so every lane
    takes the scalar formula's operations in the scalar formula's order. */
template <int Stride>
__m128 interpolateFour (const float* data, const int32_t* offsets, const float* fractions)
{
    __m128 a = framesAt<Stride> (data + offsets[0]);
    __m128 b = framesAt<Stride> (data + offsets[1]);
    __m128 c = framesAt<Stride> (data + offsets[2]);
    __m128 d = framesAt<Stride> (data + offsets[3]);
    // Before this each register holds one position's four frames; afterwards each holds one tap
    // for all four positions.
    _MM_TRANSPOSE4_PS (a, b, c, d);
    const __m128 ym1 = a, y0 = b, y1 = c, y2 = d;

    const __m128 t = _mm_loadu_ps (fractions);
    const __m128 z = _mm_sub_ps (t, _mm_set1_ps (0.5f));
    const __m128 even1 = _mm_add_ps (y1, y0), odd1 = _mm_sub_ps (y1, y0);
    const __m128 even2 = _mm_add_ps (y2, ym1), odd2 = _mm_sub_ps (y2, ym1);
    auto sum = [] (float a, __m128 x, float b, __m128 y)
    { return _mm_add_ps (_mm_mul_ps (_mm_set1_ps (a), x), _mm_mul_ps (_mm_set1_ps (b), y)); };
    const __m128 c0 = sum (0.45868972f, even1, 0.04131402f, even2);
    const __m128 c1 = sum (0.48068026f, odd1, 0.17577925f, odd2);
    const __m128 c2 = sum (-0.246185f, even1, 0.24614027f, even2);
    const __m128 c3 = sum (-0.36030924f, odd1, 0.10174986f, odd2);
    const __m128 value = _mm_add_ps (
        _mm_mul_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (_mm_mul_ps (c3, z), c2), z), c1), z), c0);

    // The polynomial does not pass through its points: with y0 = 1 and the other taps 0 it gives
    // about 0.59 at t = 0. The mask picks y0 itself in those lanes.
    const __m128 exact = _mm_cmpeq_ps (t, _mm_setzero_ps());
    return _mm_or_ps (_mm_and_ps (exact, y0), _mm_andnot_ps (exact, value));
}
#endif

template <int Stride>
void interpolateFrames (const float* data, const int32_t* offsets, const float* fractions, float* out, int count)
{
    int j = 0;
#if defined(__SSE2__)
    // With count 10, this loop fills out[0] to out[7] and the scalar loop the last two.
    for (; j + 4 <= count; j += 4)
        _mm_storeu_ps (out + j, interpolateFour<Stride> (data, offsets + j, fractions + j));
#endif
    for (; j < count; ++j)
    {
        const float* p = data + offsets[j];
        out[j] = fractions[j] == 0.0f
                     ? p[Stride]
                     : KVInterpolator::interpolate (p[0], p[Stride], p[2 * Stride], p[3 * Stride], fractions[j]);
    }
}
} // namespace

void KVInterpolator::interpolateAt (const float* data, int stride, const int32_t* offsets, const float* fractions,
                                    float* out, int count)
{
    if (stride == 2)
        interpolateFrames<2> (data, offsets, fractions, out, count);
    else
        interpolateFrames<1> (data, offsets, fractions, out, count);
}

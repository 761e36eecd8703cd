#include "fx/RealFFT.h"

#include <cmath>

RealFFT::RealFFT (int order)
    : size (1 << order), half (size / 2), complexTransform (order - 1),
      twiddleRe ((size_t) half), twiddleIm ((size_t) half),
      packed ((size_t) half), transformed ((size_t) half)
{
    jassert (order >= 2);
    for (int k = 0; k < half; ++k)
    {
        const double w = -2.0 * M_PI * k / size;
        twiddleRe[(size_t) k] = (float) std::cos (w);
        twiddleIm[(size_t) k] = (float) std::sin (w);
    }
}

void RealFFT::forward (const float* time, float* re, float* im) const
{
    for (int n = 0; n < half; ++n)
        packed[(size_t) n] = { time[2 * n], time[2 * n + 1] };
    complexTransform.perform (packed.data(), transformed.data(), false);

    // Z = E + i O, with E and O the spectra of the even and odd samples:
    // E[k] = (Z[k] + conj Z[-k]) / 2, O[k] = (Z[k] - conj Z[-k]) / 2i, and
    // X[k] = E[k] + W^k O[k].
    const auto& z = transformed;
    re[0] = z[0].real() + z[0].imag();
    im[0] = 0.0f;
    re[half] = z[0].real() - z[0].imag();
    im[half] = 0.0f;
    for (int k = 1; k < half; ++k)
    {
        const auto a = z[(size_t) k], b = std::conj (z[(size_t) (half - k)]);
        const float eRe = 0.5f * (a.real() + b.real()), eIm = 0.5f * (a.imag() + b.imag());
        // (a - b) / 2i = (Im(a - b) - i Re(a - b)) / 2
        const float oRe = 0.5f * (a.imag() - b.imag()), oIm = -0.5f * (a.real() - b.real());
        const float wRe = twiddleRe[(size_t) k], wIm = twiddleIm[(size_t) k];
        re[k] = eRe + wRe * oRe - wIm * oIm;
        im[k] = eIm + wRe * oIm + wIm * oRe;
    }
}

void RealFFT::inverse (const float* re, const float* im, float* time) const
{
    // E[k] = (X[k] + conj X[N/2 - k]) / 2, O[k] = (X[k] - conj X[N/2 - k]) W^-k / 2,
    // and the even and odd samples come back as one complex transform of E + i O.
    for (int k = 0; k < half; ++k)
    {
        const float aRe = re[k], aIm = im[k];
        const float bRe = re[half - k], bIm = -im[half - k];
        const float eRe = 0.5f * (aRe + bRe), eIm = 0.5f * (aIm + bIm);
        const float dRe = 0.5f * (aRe - bRe), dIm = 0.5f * (aIm - bIm);
        const float wRe = twiddleRe[(size_t) k], wIm = -twiddleIm[(size_t) k];
        const float oRe = dRe * wRe - dIm * wIm, oIm = dRe * wIm + dIm * wRe;
        packed[(size_t) k] = { eRe - oIm, eIm + oRe };
    }
    complexTransform.perform (packed.data(), transformed.data(), true);
    for (int n = 0; n < half; ++n)
    {
        time[2 * n] = transformed[(size_t) n].real();
        time[2 * n + 1] = transformed[(size_t) n].imag();
    }
}

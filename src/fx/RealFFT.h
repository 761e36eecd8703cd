#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

/** The spectrum of a real signal of a power-of-two length N, through a
    complex transform of N / 2 points: the even and odd samples travel as the
    real and imaginary parts and are separated afterwards, half the work of
    transforming the signal as a complex one. Spectra are kept split (N / 2 + 1
    real parts, N / 2 + 1 imaginary parts) so that products of spectra run as
    plain loops the compiler vectorises.

    Built off the audio thread; a transform never allocates. One instance is
    used by one thread at a time (it owns its scratch). */
class RealFFT
{
public:
    /** N = 2^order, order 2 or more. */
    explicit RealFFT (int order);

    int getSize() const { return size; }
    int getNumBins() const { return half + 1; }

    /** N samples to N / 2 + 1 bins, unscaled. */
    void forward (const float* time, float* re, float* im) const;

    /** N / 2 + 1 bins back to N samples: inverse (forward (x)) is x. */
    void inverse (const float* re, const float* im, float* time) const;

private:
    int size, half;
    juce::dsp::FFT complexTransform;
    std::vector<float> twiddleRe, twiddleIm;   // e^(-2 pi i k / N), k < N / 2
    mutable std::vector<juce::dsp::Complex<float>> packed, transformed;
};

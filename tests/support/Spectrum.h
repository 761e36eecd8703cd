#pragma once

// Measures of a rendered signal: its power spectrum, the energy of a band,
// the spectral centroid and the RMS level.

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace listening
{
/** Power spectrum of a signal, averaged over Hann-windowed frames of 4096
    samples with half overlap; bin k is k * rate / 4096 Hz. */
inline std::vector<double> powerSpectrum (const std::vector<float>& x)
{
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<double> power (size / 2 + 1, 0.0);
    std::vector<float> frame (2 * size);
    for (size_t start = 0; start + size <= x.size(); start += size / 2)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = x[start + (size_t) i] * (float) (0.5 - 0.5 * std::cos (2.0 * M_PI * i / size));
        fft.performFrequencyOnlyForwardTransform (frame.data(), true);
        for (int k = 0; k <= size / 2; ++k)
            power[(size_t) k] += (double) frame[(size_t) k] * frame[(size_t) k];
    }
    return power;
}

/** Energy between two frequencies, in dB, of a power spectrum at the rate. */
inline double bandDb (const std::vector<double>& power, double rate, double lowHz, double highHz)
{
    const double binHz = rate / (2.0 * (double) (power.size() - 1));
    double sum = 1.0e-30;
    for (size_t k = 0; k < power.size(); ++k)
        if (k * binHz >= lowHz && k * binHz < highHz)
            sum += power[k];
    return 10.0 * std::log10 (sum);
}

/** The power-weighted mean frequency up to a limit. */
inline double centroidHz (const std::vector<double>& power, double rate, double limitHz = 20000.0)
{
    const double binHz = rate / (2.0 * (double) (power.size() - 1));
    double weighted = 0.0, total = 1.0e-30;
    for (size_t k = 1; k < power.size() && k * binHz < limitHz; ++k)
    {
        weighted += k * binHz * power[k];
        total += power[k];
    }
    return weighted / total;
}

inline double rms (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min (to, x.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}
} // namespace listening

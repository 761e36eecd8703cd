#pragma once

// Measuring helpers for the amplifier's DSP tests: responses are measured by
// running the filter on a sine, never read from the object under test.

#include <cmath>
#include <functional>
#include <vector>

namespace amptest
{

constexpr double twoPi = 6.283185307179586;

/** Steady-state gain in dB of a block processor at a frequency, measured on a
    stereo sine (the left channel is reported). */
inline double measureGainDb (const std::function<void (int, float* const*)>& process, double sampleRate,
                             double frequency, int settle = 0, int measure = 0)
{
    if (settle == 0)
        settle = (int) std::max (sampleRate * 0.5, 20.0 * sampleRate / frequency);
    if (measure == 0)
        measure = (int) std::max (sampleRate * 0.25, 20.0 * sampleRate / frequency);
    const int total = settle + measure;
    std::vector<float> left ((size_t) total), right ((size_t) total);
    for (int i = 0; i < total; ++i)
        left[(size_t) i] = right[(size_t) i] = (float) std::sin (twoPi * frequency * i / sampleRate);
    for (int start = 0; start < total; start += 512)
    {
        const int n = std::min (512, total - start);
        float* const channels[2] = { left.data() + start, right.data() + start };
        process (n, channels);
    }
    double in = 0.0, out = 0.0;
    for (int i = settle; i < total; ++i)
    {
        const double x = std::sin (twoPi * frequency * i / sampleRate);
        in += x * x;
        out += (double) left[(size_t) i] * left[(size_t) i];
    }
    return 10.0 * std::log10 (out / in);
}

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

} // namespace amptest

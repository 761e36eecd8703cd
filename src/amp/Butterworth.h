#pragma once

// The Butterworth filter library: designs held as cascades of biquad
// sections and run per channel in direct form II.

#include <array>
#include <cmath>
#include <vector>

namespace Dsp
{

/** Design parameters by position: 0 sample rate, 1 order, 2 cut-off (Hz). */
struct Params
{
    std::array<double, 8> value {};
    double& operator[] (int index) { return value[(size_t) index]; }
    double operator[] (int index) const { return value[(size_t) index]; }
};

struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

/** Direct form II state of one biquad section. */
struct DirectFormII
{
    double v1 = 0.0, v2 = 0.0;

    double process (double x, const BiquadCoefficients& c)
    {
        const double w = x - c.a1 * v1 - c.a2 * v2;
        const double y = c.b0 * w + c.b1 * v1 + c.b2 * v2;
        v2 = v1;
        v1 = w;
        return y;
    }

    void reset() { v1 = v2 = 0.0; }
};

namespace Butterworth
{
namespace Design
{

/** Low-pass of up to MaxOrder poles, realised as second-order sections
    (bilinear transform with the cut-off pre-warped). */
template <int MaxOrder>
struct LowPass
{
    static std::vector<BiquadCoefficients> design (const Params& params)
    {
        const double sampleRate = params[0];
        const int order = std::max (1, std::min (MaxOrder, (int) params[1]));
        const double cutoff = params[2];
        const double pi = 3.14159265358979323846;
        const double k = std::tan (pi * cutoff / sampleRate);

        std::vector<BiquadCoefficients> sections;
        for (int i = 0; i < order / 2; ++i)
        {
            const double q = 1.0 / (2.0 * std::sin (pi * (2 * i + 1) / (2.0 * order)));
            const double norm = 1.0 / (1.0 + k / q + k * k);
            BiquadCoefficients c;
            c.b0 = k * k * norm;
            c.b1 = 2.0 * c.b0;
            c.b2 = c.b0;
            c.a1 = 2.0 * (k * k - 1.0) * norm;
            c.a2 = (1.0 - k / q + k * k) * norm;
            sections.push_back (c);
        }
        if (order % 2 == 1)
        {
            const double norm = 1.0 / (1.0 + k);
            BiquadCoefficients c;
            c.b0 = k * norm;
            c.b1 = c.b0;
            c.b2 = 0.0;
            c.a1 = (k - 1.0) * norm;
            c.a2 = 0.0;
            sections.push_back (c);
        }
        return sections;
    }
};

} // namespace Design
} // namespace Butterworth

/** A designed filter with its own state for Channels channels. */
template <class DesignClass, int Channels, class StateType = DirectFormII>
class FilterDesign
{
public:
    void setParams (const Params& newParams)
    {
        params = newParams;
        sections = DesignClass::design (params);
        for (auto& channel : states)
            channel.assign (sections.size(), StateType());
    }

    const Params& getParams() const { return params; }

    void reset()
    {
        for (auto& channel : states)
            for (auto& state : channel)
                state.reset();
    }

    /** Filters the channels in place; the state carries over between calls. */
    template <typename Sample>
    void process (int numSamples, Sample* const* channels)
    {
        for (int ch = 0; ch < Channels; ++ch)
            processChannel (ch, numSamples, channels[ch]);
    }

    template <typename Sample>
    void processChannel (int channel, int numSamples, Sample* data)
    {
        auto& state = states[(size_t) channel];
        for (int i = 0; i < numSamples; ++i)
        {
            double x = data[i];
            for (size_t s = 0; s < sections.size(); ++s)
                x = state[s].process (x, sections[s]);
            data[i] = (Sample) x;
        }
    }

private:
    Params params;
    std::vector<BiquadCoefficients> sections;
    std::array<std::vector<StateType>, Channels> states;
};

} // namespace Dsp

/*
 * Resamples by pushing each input frame through upFactor phase filters, low-passing the resulting
 * block in place and copying out one of its samples when an output falls there. The constructor
 * works out the taps and the schedule of inputs per output, which both interpolate overloads and
 * getExpectedInputNumber read from the current phase. Phase and filter states carry over, so the
 * stream may be cut into blocks, provided each call gets the input count asked for beforehand.
 */
#include "engine/PolyphaseDecimator.h"

PolyphaseDecimator::PolyphaseDecimator (int up, int down, const std::vector<float>& coefficients,
                                        std::shared_ptr<SRCFilter> lowPass)
    : upFactor (up), downFactor (down), filter (std::move (lowPass))
{
    for (int k = 0; k < upFactor; ++k)
    {
        std::vector<float> taps;
        // With four coefficients and a factor of 2, phase 0 gets indices 0 and 2, phase 1 gets 1
        // and 3.
        for (size_t i = (size_t) k; i < coefficients.size(); i += (size_t) upFactor)
            taps.push_back (coefficients[i]);
        phaseFilters0.push_back (makePhaseFilter (taps));
        phaseFilters1.push_back (makePhaseFilter (taps));
    }

    // Which input frames each output needs: phase k starts at phaseOffsets[k]
    // of the doubled stream; c_k inputs are consumed on the way to it.
    std::vector<float> counts;
    int s = 0;
    for (int k = 0; k < upFactor; ++k)
    {
        phaseOffsets.push_back ((float) s);
        s += downFactor;
        int c = 0;
        while (s >= upFactor)
        {
            s -= upFactor;
            ++c;
        }
        counts.push_back ((float) c);
    }
    // The counts are rotated by one, because counts[k] is consumed after output k and the table
    // needs the inputs consumed before it. For 2/3, {1, 2} becomes {2, 1}.
    inputsPerOutput.push_back (counts.back());
    for (int k = 0; k < upFactor - 1; ++k)
        inputsPerOutput.push_back (counts[(size_t) k]);

    upBlock0.assign ((size_t) upFactor, 0.0f);
    upBlock1.assign ((size_t) upFactor, 0.0f);
}

std::unique_ptr<DirectFormBase> PolyphaseDecimator::makePhaseFilter (const std::vector<float>& taps)
{
    if (taps.size() == 2)
        return std::make_unique<DirectFormO1> (taps.front(), taps.back());
    return std::make_unique<DirectForm> (taps);
}

void PolyphaseDecimator::push (std::vector<std::unique_ptr<DirectFormBase>>& phases, std::vector<float>& block, float x)
{
    for (size_t k = 0; k < phases.size(); ++k)
    {
        phases[k]->process (x);
        block[k] = phases[k]->getOutput();
    }
}

void PolyphaseDecimator::interpolate (const float* in, int, float* out, int numOut)
{
    for (int o = 0; o < numOut; ++o)
    {
        const int n = (int) inputsPerOutput[(size_t) phase];
        for (int i = 0; i < n; ++i)
        {
            push (phaseFilters0, upBlock0, *in++);
            // Filtered even when no sample of the block is output, because the recursive low-pass
            // needs an unbroken stream.
            filter->process (upFactor, upBlock0.data());
        }
        out[o] = upBlock0[(size_t) phase];
        phase = (phase + 1) % upFactor;
    }
}

void PolyphaseDecimator::interpolate (const float** in, int, float** out, int numOut)
{
    const float* in0 = in[0];
    const float* in1 = in[1];
    float* blocks[2] = { upBlock0.data(), upBlock1.data() };
    for (int o = 0; o < numOut; ++o)
    {
        const int n = (int) inputsPerOutput[(size_t) phase];
        for (int i = 0; i < n; ++i)
        {
            push (phaseFilters0, upBlock0, *in0++);
            push (phaseFilters1, upBlock1, *in1++);
            filter->process (upFactor, blocks);
        }
        out[0][o] = upBlock0[(size_t) phase];
        out[1][o] = upBlock1[(size_t) phase];
        phase = (phase + 1) % upFactor;
    }
}

int PolyphaseDecimator::getExpectedInputNumber (int numOut) const
{
    // The last output's position in the upsampled stream. For 2/3 at phase 0, four outputs give 9
    // + 4 - 2 = 11, and 11 / 2 + 1 = 6 inputs, matching 2 + 1 + 2 + 1.
    const float v = (float) (numOut - 1) * (float) downFactor
                    + inputsPerOutput[(size_t) phase] * (float) upFactor
                    - ((float) upFactor - phaseOffsets[(size_t) phase]);
    return (int) v / upFactor + 1;
}

#pragma once

#include "fx/KVFxModuleV1.h"

#include <algorithm>
#include <cmath>
#include <vector>

/** The rack's answer to a short burst of noise (the same on every call), both
    channels block after block, and the measure that compares two racks by it.
    The reverb takes an engine handed over since the last block itself. */
namespace RackNoiseAnswer
{
inline std::vector<float> record (KVFxModuleV1& rack, int blocks)
{
    juce::Random random (11);
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, 512);
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, b < 4 ? random.nextFloat() * 0.2f - 0.1f : 0.0f);
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        rack.processBlock (context);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        out.insert (out.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + 512);
    }
    return out;
}

struct Comparison
{
    float peak = 0.0f;         // of the expected answer
    float difference = 0.0f;   // largest, sample by sample
};

inline Comparison compare (const std::vector<float>& heard, const std::vector<float>& expected)
{
    Comparison result;
    for (size_t i = 0; i < std::min (heard.size(), expected.size()); ++i)
    {
        result.peak = std::max (result.peak, std::abs (expected[i]));
        result.difference = std::max (result.difference, std::abs (heard[i] - expected[i]));
    }
    return result;
}
} // namespace RackNoiseAnswer

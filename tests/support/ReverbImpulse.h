#pragma once

// What a reverb answers an impulse with, as its tests and its page's tests
// compare reverbs.

#include "fx/KVReverbV1.h"

#include <algorithm>
#include <cmath>
#include <vector>

/** The left channel of the first 512-frame blocks the reverb answers an
    impulse with, from cleared engines or from the state it is in. */
inline std::vector<float> reverbImpulseAnswer (KVReverbV1& reverb, int blocks, bool clearEnginesFirst = true)
{
    juce::AudioBuffer<float> in (2, 512), out (2, 512);
    in.clear();
    if (clearEnginesFirst)
        reverb.requestEngineReset();
    std::vector<float> answer;
    for (int b = 0; b < blocks; ++b)
    {
        if (b == 0)
            in.setSample (0, 0, 1.0f), in.setSample (1, 0, 1.0f);
        juce::dsp::AudioBlock<const float> inBlock (in);
        juce::dsp::AudioBlock<float> outBlock (out);
        juce::dsp::ProcessContextNonReplacing<float> context (inBlock, outBlock);
        reverb.process (context);
        in.clear();
        answer.insert (answer.end(), out.getReadPointer (0), out.getReadPointer (0) + 512);
    }
    return answer;
}

/** The largest difference between two answers, sample by sample. */
inline float largestAnswerDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float d = 0.0f;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        d = std::max (d, std::abs (a[i] - b[i]));
    return d;
}

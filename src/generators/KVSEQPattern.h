#pragma once

#include <juce_core/juce_core.h>

/** One strum pattern. */
struct KVSEQPattern
{
    juce::String folder;
    juce::String name;
    int32_t timeSignatureIndex = 0;
    int32_t quantizeIndex = 0;
    int32_t tempo = 120;
};

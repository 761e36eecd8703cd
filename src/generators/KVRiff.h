#pragma once

#include <juce_core/juce_core.h>

/** A riff: string lanes, FX lane and strum lane. */
struct KVRiff
{
    juce::String folder;
    juce::String name;
    int32_t timeSignatureIndex = 0;
    int32_t quantizeIndex = 0;
    int32_t tempo = 120;
};

#pragma once

#include <juce_core/juce_core.h>

/** The chord templates of the random riff generator: id (= chord type
    index), display name and pitch-class mask with the root on C. */
struct KVScale
{
    static constexpr int numPresets = 30;

    int32_t id = 0;
    juce::String name;
    uint8_t mask[12] = {};

    static const KVScale scalePresets_[numPresets];
};

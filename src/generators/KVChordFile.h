#pragma once

#include <juce_core/juce_core.h>

/** One chord-bank file: where it lives and what the bank says about itself. */
struct KVChordFile
{
    juce::String folder;
    juce::String name;
    juce::String author;
    int32_t categoryIndex = 12;
    int32_t key = 0;
    bool unmodified = true;
};

#pragma once

#include "shared/KVRelaxedValue.h"

#include <juce_core/juce_core.h>

/** One chord-bank file: where it lives and what the bank says about itself.
    The key and the unmodified mark of the instance's current bank are
    written by the audio thread (a transposition or a chord edited from a
    controller), by a session restored on the host's thread and by the
    editor, and read by the strum page: no order with anything else matters
    to either, so they are relaxed atomics. */
struct KVChordFile
{
    juce::String folder;
    juce::String name;
    juce::String author;
    int32_t categoryIndex = 12;
    KVRelaxedValue<int32_t> key = 0;
    KVRelaxedValue<bool> unmodified = true;
};

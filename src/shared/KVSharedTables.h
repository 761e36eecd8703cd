#pragma once

#include <juce_core/juce_core.h>

// The product's shared vocabulary. Every table is defined once (in
// KVSharedTables.cpp) and only read after static initialisation.

/** The folder in which computed triode lookup tables are cached. */
juce::String cacheDirPath();

/** Display modes of the labels on riff notes; the index is the stored mode. */
extern const juce::String riffNoteDispTypes[6];

/** The on-screen keyboard's skins and the skin numbers they select. */
extern const juce::String KeyboardSkinNames[3];
extern const int keyboardSkinIndex_[3];

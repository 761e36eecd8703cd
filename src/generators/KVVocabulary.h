#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The shared vocabulary the performance generators index by number or
// search by name. Defined once here (C++17 inline variables).

inline const juce::String NOTE_NAMES[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

inline constexpr int numChordTypes = 31;
inline constexpr int userChordType = 30;
inline const juce::String CHORD_TYPE_NAMES[numChordTypes] = {
    "Maj", "min", "7", "M7", "m7", "sus2", "sus4", "6", "5", "aug", "dim", "add9", "madd9", "m9", "m11", "M9",
    "M7b5", "7#9", "7b5", "7b9", "7sus4", "9", "13", "dim7", "m6", "m7b5", "mM7", "aug7", "7add11", "6/9", "User"
};

inline const juce::String CHORD_POS_NAMES[4] = { "1", "2", "3", "User" };

/** A standard chord shape: bit k of mask = the interval of k semitones above the root. */
struct KVStdChord
{
    const char* name;
    uint32_t mask;
};

inline constexpr KVStdChord stdChordsGroup0[] = { { "5", 0x80 } };
inline constexpr KVStdChord stdChordsGroup1[] = {
    { "Maj", 0x90 }, { "min", 0x88 }, { "sus2", 0x84 }, { "sus4", 0xa0 }, { "aug", 0x110 },
    { "dim", 0x48 }, { "7", 0x490 }, { "M7", 0x890 }, { "m7", 0x488 }
};
inline constexpr KVStdChord stdChordsGroup2[] = {
    { "6", 0x290 }, { "m6", 0x288 }, { "add9", 0x94 }, { "madd9", 0x8c }, { "7sus2", 0x484 },
    { "7sus4", 0x4a0 }, { "aug7", 0x510 }, { "dim7", 0x248 }, { "7b5", 0x450 }, { "M7b5", 0x850 },
    { "m7b5", 0x448 }, { "mM7", 0x888 }, { "7b9", 0x492 }, { "7#9", 0x498 }, { "9", 0x494 },
    { "M9", 0x894 }, { "m9", 0x48c }, { "m11", 0x4a8 }, { "7add11", 0x4b0 }, { "13", 0x690 }, { "6/9", 0x294 }
};

inline constexpr int numTimeSignatures = 11;
inline const juce::String TIME_SIGNATURES[numTimeSignatures] = {
    "2/4", "3/4", "4/4", "6/8", "4/4Tri", "3/4Tri", "5/4", "6/4", "7/4", "8/4", "8/4Tri"
};

inline constexpr int numQuantizes = 7;
inline const juce::String QUANTIZES[numQuantizes] = { "1/64", "1/32", "1/16", "1/8", "1/4", "1/2", "1/1" };

inline constexpr int GB_OPEN_STRING_NOTES[6] = { 40, 45, 50, 55, 59, 64 };

/** Index of a name in a table, or -1. */
template <size_t N>
inline int indexOfName (const juce::String (&table)[N], const juce::String& name)
{
    for (size_t i = 0; i < N; ++i)
        if (table[i] == name)
            return (int) i;
    return -1;
}

/** The interval mask of the first standard shape with that name (groups 0, 1, 2), or 0. */
inline uint32_t stdChordMask (const juce::String& name)
{
    for (auto& c : stdChordsGroup0)
        if (name == c.name) return c.mask;
    for (auto& c : stdChordsGroup1)
        if (name == c.name) return c.mask;
    for (auto& c : stdChordsGroup2)
        if (name == c.name) return c.mask;
    return 0;
}

/** True when a time-signature index names a triplet grid. */
inline bool isTripletSignature (int index)
{
    return index >= 0 && index < numTimeSignatures && TIME_SIGNATURES[index].contains ("Tri");
}

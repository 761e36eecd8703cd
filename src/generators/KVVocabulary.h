#pragma once

#include "shared/KVSharedTables.h"

#include <cstdint>

// What the performance generators need beyond the shared vocabulary tables
// (defined once in shared/KVSharedTables): name look-ups and shape masks.

inline constexpr int GB_OPEN_STRING_NOTES[6] = { 40, 45, 50, 55, 59, 64 };

/** Index of a name in a table (exact, case-sensitive), or -1. */
template <size_t N>
inline int indexOfName (const juce::String (&table)[N], const juce::String& name)
{
    for (size_t i = 0; i < N; ++i)
        if (table[i] == name)
            return (int) i;
    return -1;
}

inline int indexOfName (const juce::StringArray& table, const juce::String& name)
{
    for (int i = 0; i < table.size(); ++i)
        if (table[i] == name)
            return i;
    return -1;
}

/** The interval mask of the first standard shape with that name (tiers 0, 1, 2), or 0. */
inline uint32_t stdChordMask (const juce::String& name)
{
    for (const auto& tier : stdChords)
        for (const auto& shape : tier)
            if (shape.first == name)
                return (uint32_t) shape.second;
    return 0;
}

/** True when a time-signature index names a triplet grid. */
inline bool isTripletSignature (int index)
{
    return index >= 0 && index < numTimeSignatures && TIME_SIGNATURES[index].contains ("Tri");
}

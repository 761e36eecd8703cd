#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <deque>
#include <list>

/** One chord: root, type, position and the six frets that finger it
    (string 0 the lowest; -1 = not played, 0 = open). Plain data. */
class KVChordV1
{
public:
    static constexpr int numPresetRows = 31 * 12 * 3;
    static constexpr int userPosition = 3;

    /** Chord fingerings, row = type x 36 + root x 3 + position; -1 = string not played. */
    static const int32_t chordPresets[numPresetRows][6];
    /** The same rows with every string fretted, for arpeggios. */
    static const int32_t arpChordPresets[numPresetRows][6];

    /** Sets presetIndex from the names and position and, unless the position
        is the user's, copies that fingering. Names not in the tables leave the
        frets alone and presetIndex -1. */
    void updatePresetIndexAndFrets();

    /** Detects the chord the current frets sound on strings tuned to openPitches (6 entries). */
    void updateChordFromChordmap (const int* openPitches);

    /** Sets root, type and position from sounding MIDI pitches; the first
        bassCount pitches are the candidate roots. Never fails: an unmatched
        set gives the "User" chord at position 3. */
    void detectChord (int bassCount, const std::deque<int>& pitches, bool matchPreset);

    /** The MIDI notes that spell the chord from 36 + root upward. */
    std::list<int> getChordNotes() const;

    /** The same notes into a fixed array, without allocating (the audio
        thread's form); returns how many were written. */
    int getChordNotes (std::array<int, 12>& notes) const;

    juce::String rootName { "C" };
    juce::String typeName { "Maj" };
    int32_t position = 0;
    int32_t presetIndex = 0;
    int32_t frets[6] = { -1, 3, 2, 0, 1, 0 };
};

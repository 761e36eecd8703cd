#pragma once

#include "engine/KVCtrlMsg.h"

#include <array>
#include <cstdint>
#include <vector>

/** A list of notes. Reserved at construction so that the audio thread does
    not allocate while a normal number of notes is held. */
using KNGNoteList = std::vector<KVCtrlExt>;

/** The lowest and highest fret and note of the legato chain. */
struct KNGLegatoRange
{
    int32_t lowestFret = 22;
    int32_t highestFret = -1;
    int32_t lowestNote = 127;
    int32_t highestNote = -1;

    void reset() { *this = KNGLegatoRange(); }
    void widen (int note, int fret);
    void shift (int semitones);
};

/** The capo window: the range of keys the hand reaches without moving. */
struct KNGCapoWindow
{
    int32_t lowestPlayable = 40;
    int32_t highestPlayable = 76;
    int32_t windowTopFret = 12;
    int32_t capoCopy = 0;          // the capo position before the current MIDI placement
};

/** The control module's bookkeeping of sounding notes and key state.
    Audio thread only. */
struct KNGCtrlState
{
    static constexpr int reservedNotes = 256;
    static constexpr int numCycleClasses = 9;
    static constexpr int numCycleFrets = 23;

    KNGCtrlState();

    /** Empties the chain and resets its range. */
    void clearLegatoChain();
    /** Recomputes the chain's range from its notes. */
    void recomputeLegatoRange();
    /** Whether any per-string list holds a note. */
    bool anyStringHoldsNote() const;

    std::array<int32_t, 6> openStrings { { 40, 45, 50, 55, 59, 64 } };
    KNGCapoWindow window;

    bool velocityHigh = false;
    KNGLegatoRange legatoRange;
    bool legatoModeActive = false;      // pointed at by the legato toggle clock
    int32_t savedArticulation = 86;
    bool scratchVariant = true;
    int32_t noiseCounter = 0;
    int32_t lastArticulationKey = -1;
    int32_t lastCapoKey = -1;
    int32_t lastStrumKey = -1;
    int32_t lastPatternKey = -1;
    bool chordNotesHeld = false;

    KVCtrlExt lastPushed;
    bool hasLastPushed = false;
    KVCtrlExt lastReleased;
    bool hasLastReleased = false;
    std::array<KVCtrlExt, 6> releasedOnString;     // the last note released on each string
    std::array<bool, 6> hasReleasedOnString {};

    KNGNoteList heldNotes;
    KNGNoteList pushedHarmonics;
    std::array<KNGNoteList, 6> stringNotes;
    KNGNoteList legatoChain;
    KNGNoteList retriggerNotes;
    std::vector<int32_t> heldChordKeys;   // ascending

    int32_t cycleCounters[numCycleClasses][6][numCycleFrets] = {};
};

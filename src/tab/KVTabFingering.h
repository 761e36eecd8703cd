#pragma once

#include "tab/KVTabSong.h"

/** Fits a track onto the instrument's six strings: the string tuners reach
    standard tuning to two semitones down. A track tuned beyond that is played
    at its written pitches by moving each note along its string, or to
    another string where its own cannot reach the pitch; the notes no string
    can reach are left silent and listed. Message thread (on loading). */
class KVTabFingering
{
public:
    struct Unplayed
    {
        int32_t measure, beat, pitch;
    };

    /** Refingers the track in place; its strings take the tuning it now plays with. */
    static std::vector<Unplayed> fit (KVTabTrack& track);

    /** Fingers a track written as pitches (a keyboard or a voice) on six
        strings in standard tuning: the notes of a beat from the highest down,
        each on the highest free string that reaches it without passing the
        last fret. Counts the notes no free string reaches (left silent) in
        the track's outOfRangeNotes. */
    static void placePitches (KVTabTrack& track);

    /** The lowest and highest tuner settings, in semitones from standard tuning. */
    static constexpr int lowestTuner = -2, highestTuner = 0, highestFret = 22;
    /** The open strings of a standard-tuned guitar, string 1 first. */
    static constexpr int standardOpenNotes[6] = { 64, 59, 55, 50, 45, 40 };
};

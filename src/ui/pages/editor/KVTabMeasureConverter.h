#pragma once

#include "generators/KVRiff.h"
#include "generators/KVSEQPattern.h"
#include "tab/KVTabTrack.h"

class KVChordV1;
class KVRiffer;

/** Turns one measure of a tab track into material for the other two
    performance generators: the riff page's riff (on the riffer's grid) or a
    strum pattern (in sixteenth steps). Pure rules on the song model; the tab
    page shows the page that edits the result. Message thread. */
class KVTabMeasureConverter
{
public:
    static constexpr int ticksPerWhole = 3840;     // tab ticks: 960 a quarter
    static constexpr int patternStepTicks = 240;   // a pattern step is a sixteenth
    static constexpr int patternMaxTicks = 3840;   // one 4/4 bar at most

    /** The rows of the strum-pattern grid, top to bottom. */
    static const int strumSEQNotes_[14];
    /** FX numbers of a slapped dead note, by 6 - string. */
    static const int slapFxNotes_[6];

    /** A beat's length in tab ticks from its first voice's duration. */
    static int beatTicks (const KVTabBeat& beat);
    /** A tab velocity as it goes into a riff or a pattern (31 -> 30, ... 127 -> 125; others kept). */
    static int mapVelocity (int velocity);
    /** The riff articulation index of a beat: 3 slide in from below, 1 harmonic, 2 palm mute, else 0. */
    static int articulationIndex (const KVTabBeat& beat);

    /** Replaces every lane of `riff` with measure `measureIndex` of `track`
        on the grid of `riffer`; the header of the riff stays. A chord may be
        null (strum notes then carry no chord). Notes on a string outside 1..6
        are left out. Returns the number of notes written. */
    static int measureToRiff (const KVTabTrack& track, int measureIndex, KVRiffer& riffer, KVRiff& riff,
                              const KVChordV1* chord);

    /** Replaces the note list of `pattern` with the measure (header fields
        stay) and marks it unsaved. Returns the number of notes written. */
    static int measureToPattern (const KVTabMeasure& measure, KVSEQPattern& pattern);

private:
    static const KVTabBeat* nextBeat (const KVTabTrack& track, int measureIndex, int beatIndex);
    static KVRiffNote stringNote (const KVTabBeat& beat, const KVTabNote& note, int begin, int end, int articulation);
    static KVRiffNote fxNote (const KVTabBeat& beat, const KVTabNote& note, int position, KVRiffer& riffer, int begin,
                              int end);
    static KVRiffNote strumNote (const KVTabBeat& beat, int begin, int end, const KVChordV1* chord);
    static int tieExtension (const KVTabBeat* next);
};

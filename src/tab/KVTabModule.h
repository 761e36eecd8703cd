#pragma once

#include "generators/KVClock.h"
#include "tab/KVTabNote.h"

class KVTabPlayer;

/** A small clock that acts inside a beat after its start: delayed notes,
    trills, tremolo picking, bends and vibrato. Owned and ticked by the tab
    player on the audio thread. */
class KVTabModule : public KVClock
{
public:
    KVTabModule (const KVTabNote& n, KVTabPlayer& p) : note (n), player (p) {}

    /** Starts the first hit `firstStep` quarters after `startQuarter`, then every `firstStep`. */
    void start (double firstStep, double* quartersPerFrame, double startQuarter, int measureIndex, int beatIndex)
    {
        turnOn (firstStep, 1.0, quartersPerFrame, startQuarter, false, true, true);
        beatMeasure = measureIndex;
        this->beatIndex = beatIndex;
    }

    /** Trills are told apart when a later note-off must end their upper fret. */
    virtual bool isTrill() const { return false; }

    KVTabNote note;          // the module's own copy
    int beatMeasure = -1;    // the beat during whose playback it was made
    int beatIndex = -1;
    bool ownRhythm = false;  // a second voice's note: it ends at its own length, not with the first voice's beats

protected:
    KVTabPlayer& player;
};

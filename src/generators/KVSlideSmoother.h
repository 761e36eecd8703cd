#pragma once

#include "generators/KVClock.h"

class KVInstrument;

/** Plays a chromatic slide note by note with a quickening pace: each hit
    sounds the next note (and ends the one before). Started with step 112 ms,
    so a hit-index step of paceStep / 112 waits paceStep ms. Audio thread. */
class KVSlideSmoother final : public KVClock
{
public:
    explicit KVSlideSmoother (KVInstrument* inst) : instrument (inst) {}

    /** paceStep for a note velocity: 112 at 31 or less, 16 at 127. */
    static int paceForVelocity (int velocity);

    int32_t currentNote = -1;   // note (event mode) or fret (string mode) of the next hit
    int32_t targetNote = -1;
    int32_t velocity = 1;
    int32_t paceStep = 1;       // ms to the next note, in 1/112 of the interval
    int32_t string = -1;        // -1: MIDI-event mode; 0..5: string mode
    bool ascending = false;
    int32_t lastVelocity = -1;

protected:
    bool onHit() override;

private:
    void sendNote (bool noteOn, int noteOrFret);

    KVInstrument* instrument;
};

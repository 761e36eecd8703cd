#pragma once

#include "generators/KVClock.h"

class KVInstrument;

/** Glides the instrument's octave ratio up to an octave while engaged and
    back down to rest afterwards. Audio thread. */
class KVOctaver final : public KVClock
{
public:
    explicit KVOctaver (KVInstrument* inst) : instrument (inst) {}

    void turnOff() override;

    bool engaged = false;
    double semitones = 0.0;
    double glideStep = 0.0;   // semitones per hit while engaged

protected:
    bool onHit() override;

private:
    KVInstrument* instrument;
};

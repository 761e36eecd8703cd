#pragma once

#include "generators/KVClock.h"

class KVInstrument;

/** Octave doubling of played notes. */
class KVOctaver final : public KVClock
{
public:
    explicit KVOctaver (KVInstrument* inst) : instrument (inst) {}

protected:
    bool onHit() override { return true; }

private:
    KVInstrument* instrument;
};

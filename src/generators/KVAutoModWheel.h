#pragma once

#include "generators/KVClock.h"

class KVInstrument;

/** Automatic modulation-wheel movement. */
class KVAutoModWheel : public KVClock
{
public:
    explicit KVAutoModWheel (KVInstrument* inst) : instrument (inst) {}

protected:
    bool onHit() override { return true; }
    KVInstrument* instrument;
};

#pragma once

#include "generators/KVClock.h"

class KVInstrument;

/** A triangle vibrato on the instrument's vibrato ratio (period hits per
    cycle, written every eighth hit). Audio thread. */
class KVAutoModWheel final : public KVClock
{
public:
    explicit KVAutoModWheel (KVInstrument* inst) : instrument (inst) {}

    void turnOff() override;

    float depth = 0.0f;      // semitones
    float amount = 0.0f;
    int32_t period = 200;    // hits per cycle

protected:
    bool onHit() override;

private:
    KVInstrument* instrument;
};

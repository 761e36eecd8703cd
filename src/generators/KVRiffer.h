#pragma once

#include "generators/KVClock.h"

class KVInstrument;
class KVRiff;

/** The riff player. */
class KVRiffer : public KVClock
{
public:
    explicit KVRiffer (KVInstrument* inst) : instrument (inst) {}

    /** Hands a copy of the edited riff to the audio side. */
    virtual void notifyRiffChanged() {}

    int32_t quantizeIndex = 0;
    int32_t ticksPerStep = 480;
    int32_t timeSignatureIndex = 0;
    KVRiff* riff = nullptr;

protected:
    bool onHit() override { return true; }
    KVInstrument* instrument;
};

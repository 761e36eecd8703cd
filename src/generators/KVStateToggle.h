#pragma once

#include "generators/KVClock.h"

class KVInstrument;

/** One-shot clock that inverts a flag when it fires. Audio thread. */
class KVStateToggle final : public KVClock
{
public:
    explicit KVStateToggle (KVInstrument* inst = nullptr) : instrument (inst) {}

    bool* target = nullptr;      // owned by the starter

protected:
    bool onHit() override
    {
        if (target != nullptr)
            *target = ! *target;
        return true;
    }

private:
    KVInstrument* instrument;
};

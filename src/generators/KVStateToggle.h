#pragma once

#include "generators/KVClock.h"

class KVInstrument;

/** One-shot clock that inverts a flag when it fires. */
class KVStateToggle final : public KVClock
{
public:
    explicit KVStateToggle (KVInstrument* inst) : instrument (inst) {}

    bool* flag = nullptr;

protected:
    bool onHit() override
    {
        if (flag != nullptr)
            *flag = ! *flag;
        return true;
    }

private:
    KVInstrument* instrument;
};

#pragma once

#include "generators/KVClock.h"

class KVInstrument;
class KVChordV1;

/** The strummer: plays the current chord string by string. */
class KVVodivuzi final : public KVClock
{
public:
    enum Strum_Type { upAscending = 0, upAscendingAlt = 1, downDescending = 2 };

    explicit KVVodivuzi (KVInstrument* inst) : instrument (inst) {}

    void init (Strum_Type type, bool palmMute, int velocity, bool strokeKey, bool velocitySubset)
    {
        strumType = type;
        muted = palmMute;
        strumVelocity = velocity;
        juce_ignore (strokeKey, velocitySubset);
    }

    int32_t timeHumanisation = 0;
    int32_t velocityHumanisation = 0;
    KVChordV1* chord = nullptr;

protected:
    bool onHit() override { return true; }

private:
    template <typename... T> static void juce_ignore (T&&...) {}

    KVInstrument* instrument;
    Strum_Type strumType = upAscending;
    bool muted = false;
    int strumVelocity = 0;
};

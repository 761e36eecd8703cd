#pragma once

#include "fx/EnvelopeDetectorV1.h"

/** An averager with separate attack and release followers. */
class AttRelEnvelopeV1
{
public:
    virtual ~AttRelEnvelopeV1() = default;

    virtual void setAttack (double timeMs) { attack.setTc (timeMs); }
    virtual void setRelease (double timeMs) { release.setTc (timeMs); }
    virtual void setSampleRate (double rate)
    {
        attack.setSampleRate (rate);
        release.setSampleRate (rate);
    }

    EnvelopeDetectorV1 attack;
    EnvelopeDetectorV1 release;
};

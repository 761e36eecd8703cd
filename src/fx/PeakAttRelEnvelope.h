#pragma once

#include "fx/EnvelopeDetectorV1.h"

/** A peak detector: an attack follower and a release follower that lets the
    level fall towards zero. */
class PeakAttRelEnvelope
{
public:
    virtual ~PeakAttRelEnvelope() = default;

    virtual void setAttack (double timeMs) { attack.setTc (timeMs); }
    virtual void setRelease (double timeMs) { release.setTc (timeMs); }
    virtual void setSampleRate (double rate)
    {
        attack.setSampleRate (rate);
        release.setSampleRate (rate);
    }

    EnvelopeDetectorV1 attack;
    PeakRelEnvelope release;
};

#pragma once

#include "fx/AttRelEnvelopeV1.h"

/** A gain smoother's attack and release: the given attack time is stored
    four times longer and the release two and a half times, so that a later
    rate change keeps the scaling. */
class CfAttRelEnvelope : public AttRelEnvelopeV1
{
public:
    void setAttack (double timeMs) override { attack.setTc (4.0 * timeMs); }
    void setRelease (double timeMs) override { release.setTc (2.5 * timeMs); }
};

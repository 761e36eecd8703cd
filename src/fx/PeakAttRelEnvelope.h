#pragma once

#include "fx/AttRelEnvelopeV1.h"

/** A peak detector: an attack follower and a release follower that lets the
    level fall towards zero. Not an averager, though built alike. */
class PeakAttRelEnvelope : public AttackReleaseFollowers<PeakRelEnvelope>
{
};

#pragma once

#include "amp/heads/BassBoostCore.h"
#include "amp/graph/KVAmpFilter.h"

/** A parallel low-end branch fed from a head's dry input: the saturating
    core, then a Butterworth high-pass and low-pass that keep the lows. */
class BassBoostBranch : public AmpProcessor
{
public:
    BassBoostBranch (float outputDb, float highPassHz, int highPassOrder, float lowPassHz, int lowPassOrder);

    BassBoostCore core;
    KVAmpFilter highPass, lowPass;
};

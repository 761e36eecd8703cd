#pragma once

#include "amp/heads/TripleChannel.h"

namespace GAMP_MESATRIPLE
{
/** The triple head's third channel: Mod, Vin and Raw voicings; it starts in Raw. */
class Ch3Module : public TripleChannel
{
public:
    enum Mode { mod = 0, vin = 1, raw = 2 };
    Ch3Module();
};
} // namespace GAMP_MESATRIPLE

#pragma once

#include "amp/heads/TripleChannel.h"

namespace GAMP_MESATRIPLE
{
/** The triple head's second channel: Mod, Vin and Raw voicings; it starts in Raw. */
class Ch2Module : public TripleChannel
{
public:
    enum Mode { mod = 0, vin = 1, raw = 2 };
    Ch2Module();
};
} // namespace GAMP_MESATRIPLE

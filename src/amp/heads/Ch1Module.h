#pragma once

#include "amp/heads/TripleChannel.h"

namespace GAMP_MESATRIPLE
{
/** The triple head's first channel: a Pushed and a Clean voicing; it starts Clean. */
class Ch1Module : public TripleChannel
{
public:
    enum Mode { pushed = 0, clean = 1 };
    Ch1Module();
};
} // namespace GAMP_MESATRIPLE

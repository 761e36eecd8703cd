#pragma once

#include "amp/double/Ch3ToneStackWrappers.h"
#include "amp/double/DualRectifierChannel.h"

namespace MesaDouble3CH
{
/** Channel 2: the shared core into the modern tone stack and passive master. */
class DualRectifierCh2 : public DualRectifierChannel
{
public:
    explicit DualRectifierCh2 (float rate);

    static const char* const modeNames_[3];
    static DualRectifierVoicing voicing();

private:
    Ch3ToneStackModern toneStack;
    Ch3MasterModernWrapped masterNetwork;
};
} // namespace MesaDouble3CH

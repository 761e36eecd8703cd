#pragma once

#include "amp/double/Ch3ToneStackWrappers.h"
#include "amp/double/DualRectifierChannel.h"

namespace MesaDouble3CH
{
/** Channel 3: the shared core into the non-modern tone stack. */
class DualRectifierCh3 : public DualRectifierChannel
{
public:
    explicit DualRectifierCh3 (float rate);

    static const char* const modeNames_[3];
    static DualRectifierVoicing voicing();

private:
    Ch3ToneStackNonModern toneStack;
};
} // namespace MesaDouble3CH

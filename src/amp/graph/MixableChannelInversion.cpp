/*
 * Turns the requested polarity into a ramp target of +1 or -1 for the audio thread.
 */
#include "amp/graph/MixableChannelInversion.h"

#include <cmath>

MixableChannelInversion::MixableChannelInversion()
{
    polarity.reset (4410);
    polarity.setCurrentAndTargetValue (1.0f);
}

void MixableChannelInversion::takeOverPolarity()
{
    inverted = requestedInverted.load (std::memory_order_relaxed);
    polarity.setTargetValue (inverted ? -1.0f : 1.0f);
}

void MixableChannelInversion::setPolarityRampRate (float fs)
{
    takeOverPolarity();
    // 48000 Hz gives 4800 steps; the jump to the target afterwards avoids a glide.
    polarity.reset ((int) std::floor (0.1 * fs));
    polarity.setCurrentAndTargetValue (inverted ? -1.0f : 1.0f);
}

/*
 * Turns the requested pan into ramped gains for left and right; a pan of 50 gives 0.5 and 1.
 */
#include "amp/graph/Panning.h"

#include <cmath>

Panning::Panning()
{
    for (auto* g : { &leftGain, &rightGain })
    {
        g->reset (2205);
        g->setCurrentAndTargetValue (1.0f);
    }
}

void Panning::takeOverPan()
{
    const float p = requestedPan.load (std::memory_order_relaxed);
    leftGain.setTargetValue (leftTargetFor (p));
    rightGain.setTargetValue (rightTargetFor (p));
}

void Panning::setPanRampRate (float fs)
{
    const int steps = (int) std::floor (0.05 * fs);
    // Taken over first so the jump below lands on the latest requested pan, without a glide.
    takeOverPan();
    for (auto* g : { &leftGain, &rightGain })
    {
        const float target = g->getTargetValue();
        g->reset (steps);
        g->setCurrentAndTargetValue (target);
    }
}

/*
 * Wraps a linear ramp with a flag that makes the first target after a reset hold at once, while
 * later ones glide.
 */
#include "amp/graph/SettlingRamp.h"

SettlingRamp::SettlingRamp (float initial, int rampLength) : length (rampLength)
{
    ramp.reset (length);
    ramp.setCurrentAndTargetValue (initial);
}

void SettlingRamp::reset (int rampLength)
{
    length = rampLength;
    reset();
}

void SettlingRamp::reset()
{
    const float target = ramp.getTargetValue();
    ramp.reset (length);
    ramp.setCurrentAndTargetValue (target);
    settled = true;
}

void SettlingRamp::setCurrentAndTargetValue (float value)
{
    // Leaves settled alone, so a first target still pending is taken without a glide.
    ramp.setCurrentAndTargetValue (value);
}

void SettlingRamp::setTargetValue (float target)
{
    if (settled)
    {
        settled = false;
        ramp.setCurrentAndTargetValue (target);
        return;
    }
    ramp.setTargetValue (target);
}

#include "generators/KVClock.h"

#include <cmath>

void KVClock::turnOn (double newStep, double newMultiplier, double* newIncrement, double newStart,
                      bool hitAtStart, bool shouldAutoDelete, bool shouldFollowHost)
{
    step = newStep;
    multiplier = newMultiplier;
    increment = newIncrement;
    start = newStart;
    position = newStart;
    hitOffset = hitAtStart ? 0.0 : 1.0;
    hitIndex = 0.0;
    autoDelete = shouldAutoDelete;
    followHost = shouldFollowHost;
    on = true;
}

bool KVClock::tick()
{
    if (! on)
        return false;

    bool finished = false;
    if (position >= (hitIndex + hitOffset) * step * multiplier + start)
    {
        hitIndex += 1.0;
        finished = onHit();
    }

    if (increment != nullptr)
        position += *increment;
    return finished;
}

void KVClock::setPpqStart (double quarterPosition)
{
    if (! on || ! followHost)
        return;

    // Keep the time elapsed since the start, but follow the host when it
    // has moved away from us (a jump, or drift between the two clocks).
    if (std::abs (position - quarterPosition) > 0.1)
    {
        start += quarterPosition - position;
        position = quarterPosition;
    }
}

#include "generators/KVClock.h"

bool KVClock::tick()
{
    if (! on)
        return false;

    if (increment != nullptr)
        position += *increment;
    const double threshold = (hitIndex + hitOffset) * (step * multiplier) + start;
    if (position >= threshold)
        return onHit();
    return false;
}

void KVClock::setPpqStart (double hostQuarter)
{
    if (! followHost)
        return;

    // The single-precision 0.1 is the product's threshold for a host that
    // moved back (a loop); smaller moves back are treated as jitter.
    if (position - hostQuarter > (double) 0.1f)
        start = hostQuarter - (position - start);
    position = hostQuarter;
}

void KVClock::turnOn (double newStep, double newMultiplier, double* quartersPerFrame, double startQuarter,
                      bool hitAtStart, bool shouldAutoDelete, bool shouldFollowHost)
{
    step = newStep;
    multiplier = newMultiplier;
    increment = quartersPerFrame;
    start = startQuarter;
    position = startQuarter;
    hitIndex = hitAtStart ? 0.0 : 1.0;
    autoDelete = shouldAutoDelete;
    on = true;
    followHost = shouldFollowHost;
}

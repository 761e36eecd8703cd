#include "generators/KVClock.h"

#include <algorithm>
#include <cmath>

bool KVClock::tick()
{
    if (! on)
        return false;

    // The hit sees this frame's position (helpers it starts begin here);
    // the position moves on after it.
    const double threshold = (hitIndex + hitOffset) * (step * multiplier) + start;
    const bool finished = isDue (threshold) && onHit();
    advance();
    return finished;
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
    movedByHost = true;
}

void KVClock::restartGrid()
{
    start = 0.0;
    hitIndex = 1.0;
    const double interval = getInterval();
    if (! (on && movedByHost) || ! (interval > 0.0))
    {
        position = 0.0;
        return;
    }
    const double frame = increment != nullptr ? *increment : 0.0;
    const double steps = std::ceil ((position - frame * hitTolerance) / interval);
    hitIndex = std::max (1.0, steps);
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
    movedByHost = false;
}

/*
 * Timing changes reach apply in two ways: changeTiming applies them directly on the thread that
 * owns the clocks, and elsewhere leaves them in handOver until takeGridChanges collects them. The
 * grid, the multiplier and the step are all set before the hit grid restarts once, so the restart
 * counts with the new interval.
 */
#include "generators/KVGridClock.h"
#include "engine/KVInstrument.h"

KVGridClock::KVGridClock (KVInstrument* inst, int ticks, const Grid& initial)
    : owner (inst), ticksPerQuarter ((double) ticks), played (initial)
{
}

void KVGridClock::takeGridChanges()
{
    KVGridHandOver::Taken change;
    if (handOver.take (change))
        apply (change);
}

void KVGridClock::changeTiming (const Grid* grid, const double* newStep)
{
    if (owner != nullptr && ! owner->ownsClocksHere())
    {
        if (grid != nullptr)
            handOver.offerGrid (*grid);
        if (newStep != nullptr)
            handOver.offerStep (*newStep);
        return;
    }

    // Changes handed over earlier come first; this one is the latest.
    KVGridHandOver::Taken change;
    handOver.take (change);
    if (grid != nullptr)
    {
        change.hasGrid = true;
        change.grid = *grid;
    }
    if (newStep != nullptr)
    {
        change.hasStep = true;
        change.step = *newStep;
    }
    apply (change);
}

void KVGridClock::apply (const KVGridHandOver::Taken& change)
{
    if (change.hasGrid)
    {
        played = change.grid;
        // With 480 ticks per quarter, a step of 120 ticks gives 0.25 quarter.
        multiplier = played.ticksPerStep / ticksPerQuarter;
    }
    if (change.hasStep)
        step = change.step;
    if (change.hasGrid || change.hasStep)
        restartGrid();
}

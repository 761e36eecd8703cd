/*
 * A sequence lock over atomic fields carries the newest grid and step to the clock's thread. An
 * offer makes the sequence odd, writes its fields and makes it even again; take compares the
 * sequence before and after its reads and rejects a mixed copy. Separate counters for grid and
 * step tell which of them changed since the last successful take.
 */
#include "generators/KVGridHandOver.h"

template <typename Write>
void KVGridHandOver::offer (Write&& write)
{
    const std::lock_guard<std::mutex> serialised (offering);
    const uint32_t s = sequence.load (std::memory_order_relaxed);
    sequence.store (s + 1, std::memory_order_relaxed);
    // Keeps the field writes from becoming visible ahead of the odd sequence; without the fence a
    // reader could pair new fields with the old even count.
    std::atomic_thread_fence (std::memory_order_release);
    write();
    sequence.store (s + 2, std::memory_order_release);
}

void KVGridHandOver::offerGrid (const Grid& grid)
{
    offer ([&]
    {
        timeSignature.store (grid.timeSignature, std::memory_order_relaxed);
        quantize.store (grid.quantize, std::memory_order_relaxed);
        stepsPerBar.store (grid.stepsPerBar, std::memory_order_relaxed);
        totalSteps.store (grid.totalSteps, std::memory_order_relaxed);
        ticksPerStep.store (grid.ticksPerStep, std::memory_order_relaxed);
        gridCount.store (gridCount.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    });
}

void KVGridHandOver::offerStep (double newStep)
{
    offer ([&]
    {
        step.store (newStep, std::memory_order_relaxed);
        stepCount.store (stepCount.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    });
}

bool KVGridHandOver::take (Taken& taken)
{
    const uint32_t before = sequence.load (std::memory_order_acquire);
    if ((before & 1u) != 0)
        return false;   // an offer is being written: taken next time
    Taken read;
    const uint32_t grids = gridCount.load (std::memory_order_relaxed);
    const uint32_t steps = stepCount.load (std::memory_order_relaxed);
    read.grid.timeSignature = timeSignature.load (std::memory_order_relaxed);
    read.grid.quantize = quantize.load (std::memory_order_relaxed);
    read.grid.stepsPerBar = stepsPerBar.load (std::memory_order_relaxed);
    read.grid.totalSteps = totalSteps.load (std::memory_order_relaxed);
    read.grid.ticksPerStep = ticksPerStep.load (std::memory_order_relaxed);
    read.step = step.load (std::memory_order_relaxed);
    // Keeps the field reads ahead of the second look at the sequence.
    std::atomic_thread_fence (std::memory_order_acquire);
    if (sequence.load (std::memory_order_relaxed) != before)
        return false;   // written over while read: taken next time

    read.hasGrid = grids != takenGridCount;
    read.hasStep = steps != takenStepCount;
    if (! (read.hasGrid || read.hasStep))
        return false;
    // The counts move only after a consistent read, so a rejected attempt leaves the change
    // pending.
    takenGridCount = grids;
    takenStepCount = steps;
    taken = read;
    return true;
}

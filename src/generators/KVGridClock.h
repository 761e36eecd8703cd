#pragma once

#include "generators/KVClock.h"
#include "generators/KVGridHandOver.h"

class KVInstrument;

/** A clock that plays a grid the editor or the host sets: the riff player
    and the strum pattern sequencer.

    Its timing (the grid it plays by, step, multiplier, the hit grid) belongs
    to the thread that owns the instrument's clocks: the audio thread once
    the processor is prepared. A change made there acts at once; a change
    made on another thread is handed over and acts at the start of the next
    block (takeGridChanges), so the audio thread never waits for that thread. */
class KVGridClock : public KVClock
{
public:
    using Grid = KVGridHandOver::Grid;

    /** ticksPerQuarter: the grid's ticks in a quarter note (multiplier = ticksPerStep / ticksPerQuarter). */
    KVGridClock (KVInstrument* inst, int ticksPerQuarter, const Grid& initial);

    /** The clocks' owner: applies what other threads handed over since the
        last call, and restarts the hit grid if anything changed. */
    void takeGridChanges();

    /** The grid the clock plays by (the clocks' owner). */
    const Grid& playedGrid() const { return played; }

protected:
    /** A new grid, a new step, or both, then the hit grid restarted: at once
        where the clocks are owned, else at the owner's next take. */
    void changeTiming (const Grid* grid, const double* newStep);

private:
    void apply (const KVGridHandOver::Taken& change);

    KVInstrument* owner;
    double ticksPerQuarter;
    Grid played;                 // the clocks' owner
    KVGridHandOver handOver;
};

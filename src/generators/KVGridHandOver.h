#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

/** A player's grid and step as the editor or the host last set them, handed
    to the thread that ticks the player's clock (the audio thread) without a
    lock that thread could wait for.

    The offering threads (any but the clock's) serialise among themselves
    with a mutex the clock's thread never takes; each offer is written under
    a sequence count (odd while it is written). The clock's thread takes what
    changed since its last take: an offer being written while it looks is
    left for its next look, never waited for, and no offer is lost or taken
    twice. Offers of the same kind replace each other: the latest one wins. */
class KVGridHandOver
{
public:
    /** A player's grid, worked out by the thread that sets it. */
    struct Grid
    {
        int32_t timeSignature = 2;
        int32_t quantize = 2;
        int32_t stepsPerBar = 16;     // steps in a measure (riff) or a loop (pattern)
        int32_t totalSteps = 16;      // steps before the riff starts over
        int32_t ticksPerStep = 120;
    };

    /** What changed since the last take. */
    struct Taken
    {
        bool hasGrid = false;
        Grid grid;
        bool hasStep = false;
        double step = 1.0;
    };

    /** Any thread but the clock's: the grid from now on. */
    void offerGrid (const Grid& grid);
    /** Any thread but the clock's: the step from now on. */
    void offerStep (double step);

    /** The clock's thread: fills taken with what was offered since the last
        take; false when nothing new can be taken now. Never waits. */
    bool take (Taken& taken);

private:
    template <typename Write>
    void offer (Write&& write);

    std::mutex offering;                         // offering threads only
    std::atomic<uint32_t> sequence { 0 };        // odd while an offer is written
    std::atomic<uint32_t> gridCount { 0 }, stepCount { 0 };
    std::atomic<int32_t> timeSignature { 0 }, quantize { 0 }, stepsPerBar { 0 }, totalSteps { 0 }, ticksPerStep { 0 };
    std::atomic<double> step { 1.0 };
    uint32_t takenGridCount = 0, takenStepCount = 0;   // the clock's thread
};

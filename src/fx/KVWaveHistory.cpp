/*
 * Closes a group of frames by storing its running maximum, in dB, in the inherited ring.
 */
#include "fx/KVWaveHistory.h"

KVWaveHistory::KVWaveHistory (float rate, float perSecond, float empty, float start)
    : KVWaveSimple (rate, perSecond, empty), accumulator (start), accumulatorStart (start)
{
}

void KVWaveHistory::insert()
{
    if (! hasFreeSlot())
        return;
    // Filled before advanceWrite moves the index, so the reader cannot reach an unfinished slot.
    slots[(size_t) writeIndex.load()] = toDb (accumulator);
    advanceWrite();
    accumulator = accumulatorStart;
}

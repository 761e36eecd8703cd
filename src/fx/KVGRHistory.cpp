/*
 * Stores each group's smallest gain in dB; a full ring leaves the group accumulating.
 */
#include "fx/KVGRHistory.h"

KVGRHistory::KVGRHistory (float rate, float perSecond)
    : KVWaveSimple (rate, perSecond, 1.0f)
{
}

void KVGRHistory::insert()
{
    if (! hasFreeSlot())
        return;
    slots[(size_t) writeIndex.load()] = toDb (accumulator);
    advanceWrite();
    accumulator = 1.0f;
}

/*
 * Keeps a ring of level and gain pairs, steered by the base class's indices while the base's own
 * float slots stay unused.
 */
#include "fx/KVWaveSend.h"

KVWaveSend::KVWaveSend (float rate, float perSecond)
    : KVWaveSimple (rate, perSecond, -200.0f),
      pairSlots ((size_t) capacity, { -200.0f, -200.0f })
{
}

int KVWaveSend::getSize() const
{
    return KVWaveSimple::getSize();
}

void KVWaveSend::insert()
{
    if (! hasFreeSlot())
        return;
    // A group with no sample above 0 still holds level 0 and gain 1, and is stored as (-100, 0).
    pairSlots[(size_t) writeIndex.load()] = { toDb (levelAccumulator), toDb (gainAccumulator) };
    advanceWrite();
    levelAccumulator = levelStart;
    gainAccumulator = 1.0f;
}

void KVWaveSend::getValue (std::pair<float, float>& out)
{
    if (! hasReady())
    {
        out = { pairEmptyValue, pairEmptyValue };
        return;
    }
    out = pairSlots[(size_t) readIndex.load()];
    advanceRead();
}

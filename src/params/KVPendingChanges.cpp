#include "params/KVPendingChanges.h"

void KVPendingChanges::post (int key, float value, bool loading)
{
    if (! valid (key))
        return;
    values[(size_t) key].store (value);
    loadingFlags[(size_t) key].store (loading);
    if (pending[(size_t) key].exchange (true))
        return;   // already waiting: it will take the value just written

    const juce::SpinLock::ScopedLockType lock (producerLock);
    const auto scope = fifo.write (1);
    // Every key waits at most once, so there is always room.
    jassert (scope.blockSize1 + scope.blockSize2 == 1);
    order[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = key;
}

bool KVPendingChanges::isPending (int key) const
{
    return valid (key) && pending[(size_t) key].load();
}

float KVPendingChanges::getValue (int key) const
{
    return valid (key) ? values[(size_t) key].load() : 0.0f;
}

bool KVPendingChanges::take (int& key, float& value, bool& loading)
{
    const auto scope = fifo.read (1);
    if (scope.blockSize1 + scope.blockSize2 < 1)
        return false;
    key = order[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    // Cleared before the value is read: a change from now on queues the key again.
    pending[(size_t) key].store (false);
    value = values[(size_t) key].load();
    loading = loadingFlags[(size_t) key].load();
    return true;
}

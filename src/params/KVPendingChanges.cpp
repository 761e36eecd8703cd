#include "params/KVPendingChanges.h"

void KVPendingChanges::post (int key, float value, bool loading)
{
    if (! valid (key))
        return;
    const int slot = key * 2 + (loading ? 1 : 0);
    newest[(size_t) key].store (value);
    values[(size_t) slot].store (value);
    if (pending[(size_t) slot].exchange (true))
        return;   // already waiting: it will take the value just written

    const juce::SpinLock::ScopedLockType lock (producerLock);
    const auto scope = fifo.write (1);
    // Every slot waits at most once, so there is always room.
    jassert (scope.blockSize1 + scope.blockSize2 == 1);
    order[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = slot;
}

bool KVPendingChanges::isPending (int key) const
{
    return valid (key) && (pending[(size_t) (key * 2)].load() || pending[(size_t) (key * 2 + 1)].load());
}

float KVPendingChanges::getValue (int key) const
{
    return valid (key) ? newest[(size_t) key].load() : 0.0f;
}

bool KVPendingChanges::take (int& key, float& value, bool& loading)
{
    const auto scope = fifo.read (1);
    if (scope.blockSize1 + scope.blockSize2 < 1)
        return false;
    const int slot = order[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
    // Cleared before the value is read: a change from now on queues the slot again.
    pending[(size_t) slot].store (false);
    value = values[(size_t) slot].load();
    key = slot / 2;
    loading = (slot % 2) != 0;
    return true;
}

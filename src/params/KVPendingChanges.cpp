#include "params/KVPendingChanges.h"

#include <algorithm>

void KVPendingChanges::post (int key, float value, bool loading)
{
    if (! valid (key))
        return;
    const int slot = key * 2 + (loading ? 1 : 0);

    // Posts are stamped one after another under the lock, and each publishes
    // its stamp only after the slot holds its value and stamp: a taker that
    // reads lastStamp sees every slot posted up to it.
    const juce::SpinLock::ScopedLockType lock (producerLock);
    const uint64_t stamp = lastStamp.load (std::memory_order_relaxed) + 1;
    newest[(size_t) key].store (value, std::memory_order_relaxed);
    values[(size_t) slot].store (value, std::memory_order_relaxed);
    stamps[(size_t) slot].store (stamp, std::memory_order_release);
    lastStamp.store (stamp, std::memory_order_release);
}

bool KVPendingChanges::slotWaits (int slot) const
{
    return stamps[(size_t) slot].load (std::memory_order_acquire) != takenStamps[(size_t) slot].load (std::memory_order_acquire);
}

bool KVPendingChanges::isPending (int key) const
{
    return valid (key) && (slotWaits (key * 2) || slotWaits (key * 2 + 1));
}

float KVPendingChanges::getValue (int key) const
{
    return valid (key) ? newest[(size_t) key].load() : 0.0f;
}

void KVPendingChanges::gatherWaiting()
{
    batchLimit = lastStamp.load (std::memory_order_acquire);
    batchSize = 0;
    batchNext = 0;
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const uint64_t stamp = stamps[(size_t) slot].load (std::memory_order_acquire);
        // A stamp past the limit is a post that came during this gathering:
        // it belongs after everything gathered here and waits for the next batch.
        if (stamp <= batchLimit && stamp != takenStamps[(size_t) slot].load (std::memory_order_relaxed))
            batch[(size_t) batchSize++] = { slot, stamp };
    }
    std::sort (batch.begin(), batch.begin() + batchSize, [] (const Waiting& a, const Waiting& b) { return a.stamp < b.stamp; });
}

bool KVPendingChanges::take (int& key, float& value, bool& loading)
{
    // At most one gathering per call: other threads changing every waiting
    // key again and again cannot hold the audio thread here.
    bool gathered = false;
    for (;;)
    {
        if (batchNext == batchSize)
        {
            // The batch is walked: every post up to its limit was taken or
            // overtaken by a newer change of its slot.
            drainedUpTo.store (batchLimit, std::memory_order_release);
            if (gathered || isEmpty())
                return false;
            gatherWaiting();
            gathered = true;
            continue;
        }

        const auto next = batch[(size_t) batchNext++];
        // Changed again since the gathering: its latest change is newer than
        // the whole batch, so it runs in the next one, behind them.
        if (stamps[(size_t) next.slot].load (std::memory_order_acquire) != next.stamp)
            continue;

        // Marked taken before the value is read: a change from now on makes the slot wait again.
        takenStamps[(size_t) next.slot].store (next.stamp, std::memory_order_release);
        value = values[(size_t) next.slot].load (std::memory_order_acquire);
        key = next.slot / 2;
        loading = (next.slot % 2) != 0;
        return true;
    }
}

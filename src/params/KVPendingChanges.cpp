#include "params/KVPendingChanges.h"

#include <algorithm>
#include <cstring>

namespace
{
uint32_t bitsOf (float value)
{
    uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof (bits));
    return bits;
}

float floatOf (uint32_t bits)
{
    float value = 0.0f;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}
} // namespace

// Every atomic here is sequentially consistent: an announcement, the
// reservation that follows it and a taker's reading of both must be seen in
// one order by every thread.

KVPendingChanges::Announcement::Announcement (KVPendingChanges& o) : owner (o)
{
    // No stamp given from now on is lower than this bound.
    const uint64_t bound = owner.reserved.load() + 1;
    for (int i = 0; i < numAnnouncements; ++i)
    {
        uint64_t free = 0;
        if (owner.announcements[(size_t) i].compare_exchange_strong (free, bound))
        {
            index = i;
            return;
        }
    }
    ++owner.unannounced;
}

KVPendingChanges::Announcement::~Announcement()
{
    if (index >= 0)
        owner.announcements[(size_t) index].store (0);
    else
        --owner.unannounced;
}

void KVPendingChanges::Latest::offer (uint64_t newStamp, float value)
{
    uint64_t seen = stamp.load();
    do
    {
        if (seen > newStamp)
            return;   // a newer post owns the slot: its value stays
    } while (! stamp.compare_exchange_weak (seen, newStamp));

    // The value goes in while this stamp is still the slot's; the word
    // changes with every post (its stamp's low half), so a newer post's
    // store between the check and the exchange makes the exchange fail.
    const uint64_t mine = ((uint64_t) bitsOf (value) << 32) | (newStamp & 0xffffffffu);
    uint64_t current = word.load();
    while (stamp.load() == newStamp && ! word.compare_exchange_weak (current, mine))
    {
    }
}

float KVPendingChanges::Latest::value() const
{
    return floatOf ((uint32_t) (word.load() >> 32));
}

bool KVPendingChanges::Latest::valueOf (uint64_t ofStamp, float& value) const
{
    // The stamp first: the value follows it in, so a word with this stamp's
    // low half read after it is this post's.
    if (stamp.load() != ofStamp)
        return false;
    const uint64_t w = word.load();
    if ((w & 0xffffffffu) != (ofStamp & 0xffffffffu))
        return false;
    value = floatOf ((uint32_t) (w >> 32));
    return true;
}

void KVPendingChanges::post (int key, float value, bool loading)
{
    if (! valid (key))
        return;
    const int slot = key * 2 + (loading ? 1 : 0);
    const Announcement onItsWay (*this);
    const uint64_t stamp = reserved.fetch_add (1) + 1;
    newest[(size_t) key].offer (stamp, value);
    slots[(size_t) slot].offer (stamp, value);
}

uint64_t KVPendingChanges::completeUpTo() const
{
    // Read the reservations first: a post that reserved up to here announced
    // itself before, so it is seen below unless it has completed.
    uint64_t limit = reserved.load();
    for (const auto& a : announcements)
        if (const uint64_t bound = a.load(); bound != 0)
            limit = std::min (limit, bound - 1);
    if (unannounced.load() > 0)
        limit = std::min (limit, drainedUpTo.load());
    return limit;
}

bool KVPendingChanges::slotWaits (int slot) const
{
    return slots[(size_t) slot].stamp.load() != takenStamps[(size_t) slot].load();
}

bool KVPendingChanges::isPending (int key) const
{
    return valid (key) && (slotWaits (key * 2) || slotWaits (key * 2 + 1));
}

float KVPendingChanges::getValue (int key) const
{
    return valid (key) ? newest[(size_t) key].value() : 0.0f;
}

void KVPendingChanges::gatherWaiting()
{
    batchLimit = std::max (completeUpTo(), drainedUpTo.load());
    batchSize = 0;
    batchNext = 0;
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const uint64_t stamp = slots[(size_t) slot].stamp.load();
        // A stamp past the limit is a post on its way or one that came
        // during this gathering, or that followed one still on its way: it
        // belongs after everything gathered here and waits for a later batch.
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
            if (drainedUpTo.load() != batchLimit)   // only the taker writes it
                drainedUpTo.store (batchLimit);
            if (gathered || isEmpty())
                return false;
            gatherWaiting();
            gathered = true;
            continue;
        }

        const auto next = batch[(size_t) batchNext++];
        // Changed again since the gathering: its latest change is newer than
        // the whole batch, so it runs in the next one, behind them.
        // So is one whose newer value is already in: taken now, it would
        // run ahead of changes its maker made before it.
        float stampsValue = 0.0f;
        if (! slots[(size_t) next.slot].valueOf (next.stamp, stampsValue))
            continue;

        // A change from now on makes the slot wait again.
        takenStamps[(size_t) next.slot].store (next.stamp);
        value = stampsValue;
        key = next.slot / 2;
        loading = (next.slot % 2) != 0;
        return true;
    }
}

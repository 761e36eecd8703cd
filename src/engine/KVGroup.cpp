/*
 * Fills a group with envelope defaults and cycles. Each added cycle passes to the group's
 * ownership and gets a serial from one atomic counter shared by all groups, which only counts up.
 * Lookups by id scan the group's own list in the order of adding.
 */
#include "engine/KVGroup.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
std::atomic<int32_t> nextCycleSerial { 0 };   // loading threads of every instance
} // namespace

int32_t KVGroup::cycleSerialLimit()
{
    return nextCycleSerial.load();
}

KVGroup::KVGroup (int32_t groupId, std::string groupName, std::string databaseName)
    : id (groupId), name (std::move (groupName)), dbName (std::move (databaseName))
{
}

void KVGroup::setEnvelope (double attack, double decay, double sustain, double release)
{
    // Text that reads as no number (inf, nan) counts as 0, like a missing value.
    auto finite = [] (double v) { return std::isfinite (v) ? v : 0.0; };
    attack = finite (attack);
    decay = finite (decay);
    sustain = finite (sustain);
    release = finite (release);

    // Times have a floor: an attack of -1 or nan ends as 0.001.
    envelope.attackTime = std::max (minimumAttack, static_cast<float> (attack));
    envelope.decayTime = decay <= minimumDecay ? minimumDecay : static_cast<float> (decay);
    envelope.sustainLevel = static_cast<float> (sustain);
    envelope.releaseTime = std::max (minimumRelease, static_cast<float> (release));
    envelope.curveShape = 2.0f;
}

KVCycle* KVGroup::addCycle (std::unique_ptr<KVCycle> cycle)
{
    cycle->ownerGroup = this;
    // fetch_add returns the old count: the first cycle gets 0, and cycleSerialLimit then reads 1.
    cycle->serial = nextCycleSerial.fetch_add (1);
    // Must come before the move, which leaves cycle null.
    ++layerCounts[cycle->noteRangeL];
    cycles.push_back (std::move (cycle));
    // Stays valid as the vector grows: only the owning pointers move.
    return cycles.back().get();
}

KVCycle* KVGroup::findCycleById (int32_t cycleId) const
{
    for (const auto& cycle : cycles)
        if (cycle->id == cycleId)
            return cycle.get();
    return nullptr;
}

/*
 * Keeps a lock-free ring of numbered values sent to the host and matches returning values against
 * it. told() fills a slot; both take functions search with findAwaited() and, on a match, raise
 * echoedUpTo, which retires that telling and all earlier ones. Slots are not cleared, so number
 * and age decide what still counts.
 */
#include "params/KVToldValues.h"

#include <chrono>
#include <cmath>

void KVToldValues::told (float normalised, uint32_t changeCount, uint32_t now)
{
    // Numbering starts at 1 because 0 marks an unpublished slot; telling 17 overwrites telling 1
    // in slot 1.
    const uint32_t number = tellings.fetch_add (1) + 1;
    auto& slot = slots[(size_t) (number % numSlots)];
    // Unpublished while written: a reader skips it rather than pairing one
    // telling's value with another's count.
    slot.number.store (0);
    slot.value.store (normalised);
    slot.changeCount.store (changeCount);
    slot.toldAtMs.store (now);
    slot.number.store (number);
}

uint32_t KVToldValues::findAwaited (float normalised, uint32_t now, uint32_t& changeCount) const
{
    const uint32_t after = echoedUpTo.load();
    uint32_t newest = 0;
    for (const auto& slot : slots)
    {
        const uint32_t number = slot.number.load();
        if (number == 0 || number <= after || number <= newest)
            continue;
        const float value = slot.value.load();
        const uint32_t count = slot.changeCount.load();
        const uint32_t at = slot.toldAtMs.load();
        if (slot.number.load() != number)
            continue;   // written again meanwhile
        // Unsigned subtraction survives the clock's wrap: told at 4294967290 and asked at 4 gives
        // 10 ms.
        if (now - at > echoWindowMs || ! same (value, normalised))
            continue;
        newest = number;
        changeCount = count;
    }
    return newest;
}

bool KVToldValues::takeStaleEcho (float normalised, uint32_t changeCount, uint32_t now)
{
    uint32_t toldAtCount = 0;
    const uint32_t number = findAwaited (normalised, now, toldAtCount);
    // The newest match decides: told at counts 5 and 7 with the count now 7, this returns false
    // and retires nothing.
    if (number == 0 || toldAtCount == changeCount)
        return false;
    awaitOnlyAfter (number);
    return true;
}

void KVToldValues::takeCurrentEcho (float normalised, uint32_t now)
{
    uint32_t toldAtCount = 0;
    if (const uint32_t number = findAwaited (normalised, now, toldAtCount); number != 0)
        awaitOnlyAfter (number);
}

void KVToldValues::awaitOnlyAfter (uint32_t number)
{
    uint32_t current = echoedUpTo.load();
    // A failed exchange reloads current, so a concurrent higher mark ends the loop and is never
    // lowered.
    while (current < number && ! echoedUpTo.compare_exchange_weak (current, number))
    {
    }
}

bool KVToldValues::same (float a, float b)
{
    // The host returns the normalised value it was told; a hair of
    // rounding on its way is the same value.
    return std::abs (a - b) <= 1.0e-6f;
}

uint32_t KVToldValues::nowMs()
{
    using namespace std::chrono;
    return (uint32_t) duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

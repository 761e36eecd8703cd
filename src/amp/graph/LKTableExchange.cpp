/*
 * Three slots circulate between one writer and one reader: back, middle and front hold different
 * indices, so neither side touches the other's slot.
 */
#include "amp/graph/LKTableExchange.h"

void LKTableExchange::publish (const LKTable& table, float clipLevel, bool active)
{
    // publishSettings passes lastTable itself, which needs no copy.
    if (&table != &lastTable)
        lastTable = table;
    auto& slot = slots[(size_t) back];
    slot.table.values.assign (lastTable.values.begin(), lastTable.values.end());
    slot.table.start = lastTable.start;
    slot.table.step = lastTable.step;
    slot.table.invStep = lastTable.invStep;
    slot.clipLevel = clipLevel;
    slot.active = active;
    slot.valid = ! lastTable.values.empty();
    // The first call swaps in 2 | 4 = 6 and gets slot 1 back.
    back = middle.exchange (back | fresh, std::memory_order_acq_rel) & 3;
}

void LKTableExchange::publishSettings (float clipLevel, bool active)
{
    publish (lastTable, clipLevel, active);
}

const LimiterTable& LKTableExchange::acquire()
{
    // Without a fresh table, swapping would bring back an older slot.
    if (middle.load (std::memory_order_acquire) & fresh)
        front = middle.exchange (front, std::memory_order_acq_rel) & 3;
    return slots[(size_t) front];
}

#pragma once

#include "amp/PivotCurve.h"

#include <array>
#include <atomic>

/** A limiter table with the settings made together with it. */
struct LimiterTable
{
    LKTable table;
    float clipLevel = 1.0f;
    bool active = false;
    bool valid = false;   // false until a table was made

    /** Gain at a level in dB above the table's start, linearly interpolated. */
    double gainAt (double levelDb) const
    {
        const auto& v = table.values;
        const int last = (int) v.size() - 1;
        const int i = (int) std::floor ((levelDb - table.start) * table.invStep);
        if (i >= last)
            return v[(size_t) last];
        const double xi = table.start + i * table.step;
        return table.invStep * ((levelDb - xi) * v[(size_t) i + 1] + (xi + table.step - levelDb) * v[(size_t) i]);
    }
};

/** Hands new tables from the thread that changes the curve to the audio
    thread without a lock, an allocation or a free on the audio side: three
    preallocated slots, the middle one exchanged atomically (one writer, one
    reader). */
class LKTableExchange
{
public:
    /** Writer: publishes a table (copied into the writer's own slot). */
    void publish (const LKTable& table, float clipLevel, bool active);
    /** Writer: changes only the settings, keeping the last table. */
    void publishSettings (float clipLevel, bool active);

    /** Reader (audio thread): the latest published table. */
    const LimiterTable& acquire();

private:
    static constexpr int fresh = 4;

    std::array<LimiterTable, 3> slots;
    std::atomic<int> middle { 1 };
    int back = 2;    // writer
    int front = 0;   // reader
    LKTable lastTable;   // writer
};

#pragma once

#include "amp/graph/PivotCurve.h"

#include <array>
#include <atomic>

/** A limiter table with the settings made together with it. */
struct LimiterTable
{
    LKTable table;
    float clipLevel = 1.0f;
    bool active = false;
    bool valid = false;   // false until a table was made

    /** The table's numbers copied out for a loop over samples: held in
        locals, they are not read again after every store the loop makes. */
    struct Lookup
    {
        explicit Lookup (const LKTable& t)
            : values (t.values.data()), last ((int) t.values.size() - 1), start (t.start), step (t.step), invStep (t.invStep)
        {
        }

        /** Gain at a level in dB above the table's start, linearly interpolated. */
        double gainAt (double levelDb) const
        {
            const double position = (levelDb - start) * invStep;
            int i = (int) position;   // the floor, without the library call
            if ((double) i > position)
                --i;
            if (i >= last)
                return values[last];
            const double xi = start + i * step;
            return invStep * ((levelDb - xi) * values[i + 1] + (xi + step - levelDb) * values[i]);
        }

        const double* values;
        int last;
        double start, step, invStep;
    };

    /** Gain at a level in dB above the table's start, linearly interpolated. */
    double gainAt (double levelDb) const { return Lookup (table).gainAt (levelDb); }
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

#pragma once

#include <cstdint>

/** A note value with dots and tuplet. Ticks count 960 per quarter note. */
struct KVTabDuration
{
    int32_t value = 1;          // 1 whole, 2 half, 4 quarter ... 256
    bool dotted = false;
    bool doubleDotted = false;
    int32_t division = 1;       // tuplet number as written in a Guitar Pro file
    int32_t enters = 1;         // notes of the tuplet
    int32_t times = 1;          // in the time of
    int32_t rhythmId = -1;      // score.gpif rhythm the duration came from

    /** Length in ticks, in integers truncating toward zero. A note value or a
        tuplet of 0 or less (possible in damaged files) counts as no length
        rather than dividing by zero. */
    int32_t getTicks() const
    {
        if (value <= 0 || enters <= 0 || times <= 0)
            return 0;
        int64_t q = 3840 / value;
        if (dotted)
            q = q + q / 2;
        else if (doubleDotted)
            q = q + (3 * q) / 4;
        return (int32_t) ((q * times) / enters);
    }

    /** The length without the tuplet (used by the beaming). */
    int32_t getPlainTicks() const
    {
        if (value <= 0)
            return 0;
        int32_t q = 3840 / value;
        if (dotted)
            return q + q / 2;
        if (doubleDotted)
            return q + (3 * q) / 4;
        return q;
    }
};

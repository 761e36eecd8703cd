#pragma once

#include "tab/KVTabSong.h"

#include <cstdint>
#include <vector>

/** How a song unfolds in time: the order its measures play in (repeats with
    their passes, alternate endings, Da Capo, Dal Segno, Coda and Fine) and
    its tempo map. Built on the loading thread; the audio thread only reads it. */
class KVTabSongForm
{
public:
    static KVTabSongForm of (const KVTabSong& song);

    /** Measure indices in playing order. */
    std::vector<int32_t> order;

    /** The time from tick t0 to tick t1 of measure m (ticks from the measure's
        start), in quarters at the song's own tempo: a quarter written at a
        faster tempo takes less. */
    double quarters (int m, int t0, int t1) const;

    /** The entry of `order` holding measure m nearest to entry `from`; for a
        measure that never plays, the first entry of a later measure; -1 when
        the order has neither. */
    int entryOf (int m, int from) const;

    /** The most measures one pass through a song may play. */
    static constexpr size_t maxLength = 1 << 16;

private:
    class Walk;   // through repeats, endings and directions

    struct TempoMark
    {
        int32_t tick;
        int32_t tempo;
    };

    static std::vector<int32_t> playOrder (const std::vector<KVTabMeasureHeader>& headers, const KVTabSong& song);
    void readTempos (const KVTabSong& song, const std::vector<KVTabMeasureHeader>& headers);

    double baseTempo = 120.0;
    std::vector<int32_t> startTempo;     // per measure: the tempo at its first tick
    std::vector<int32_t> firstMark;      // per measure, and one past the last: its first entry of marks
    std::vector<TempoMark> marks;        // tempo changes inside measures, measure by measure
};

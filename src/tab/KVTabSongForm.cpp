#include "tab/KVTabSongForm.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int maxPasses = 64;

int highestEnding (int mask)
{
    int highest = 0;
    for (int bit = 0; bit < 32; ++bit)
        if ((mask >> bit) & 1)
            highest = bit + 1;
    return highest;
}

bool inEnding (int mask, int pass)
{
    return pass >= 1 && pass <= 32 && (((unsigned) mask >> (unsigned) (pass - 1)) & 1u);
}
}

/** Walks the bars in playing order. Repeats play their passes until the
    first Da Capo or Dal Segno; after it every bar plays once, as on its
    repeat's last pass, no other Da Capo or Dal Segno is followed, and only
    the jump's own "to Coda" or Fine acts. Reaching the coda ends the jump. */
class KVTabSongForm::Walk
{
public:
    Walk (const std::vector<KVTabMeasureHeader>& h, const KVTabSong& s)
        : headers (h), song (s), groups (repeatGroupsOf (h))
    {
        for (int g = 0; g < (int) groups.size(); ++g)
            for (int k = groups[(size_t) g].open; k <= groups[(size_t) g].last; ++k)
                groupOf.push_back (g);
    }

    std::vector<int32_t> run()
    {
        const int count = (int) headers.size();
        for (int i = 0; i >= 0 && i < count && order.size() < KVTabSongForm::maxLength;)
            i = jumped ? stepOnce (i) : playGroup (groups[(size_t) groupOf[(size_t) i]], i);
        return std::move (order);
    }

private:
    using D = KVTabDirection;

    /** A repeated section: from its opening bar over its endings to its last bar.
        Its end is its last closing sign; a closing sign before the endings
        repeats inside each pass. */
    struct RepeatGroup
    {
        int open = 0;
        int last = 0;
        int end = -1;      // the last closing sign, -1 without one
        int passes = 1;
        std::vector<int> masks;   // per bar from `open`: the endings it plays in

        int maskOf (int bar) const { return masks[(size_t) (bar - open)]; }

        /** Whether a bar with the ending mask plays on the pass: a bar without
            endings always; an ending numbered beyond the passes plays on the last. */
        bool plays (int mask, int pass) const
        {
            return mask == 0 || inEnding (mask, pass) || (pass == passes && highestEnding (mask) > passes);
        }
    };

    /** The song's bars in groups: a group opens at a repeat sign, at the song's
        start or after the group before it, and runs on past a closing sign
        while the bars after it carry endings. */
    static std::vector<RepeatGroup> repeatGroupsOf (const std::vector<KVTabMeasureHeader>& headers)
    {
        std::vector<RepeatGroup> groups;
        const int count = (int) headers.size();
        for (int i = 0; i < count;)
        {
            RepeatGroup g;
            g.open = i;
            int endings = 0, k = i;
            for (; k < count; ++k)
            {
                const auto& h = headers[(size_t) k];
                if (k > i && (h.repeatOpen || (g.end >= 0 && h.repeatAlternative == 0)))
                    break;
                endings |= h.repeatAlternative;
                if (h.repeatClose > 0)
                    g.end = k;
            }
            g.last = k - 1;
            g.masks = endingMasksOf (headers, g);

            // As often as the closing sign says, or as the endings are numbered
            // when they leave no pass out; without a closing sign, once.
            const int highest = highestEnding (endings);
            const bool everyPass = (uint64_t) (unsigned) endings + 1 == (uint64_t) 1 << highest;
            const int closed = g.end >= 0 ? headers[(size_t) g.end].repeatClose + 1 : 1;
            g.passes = g.end >= 0 && endings != 0 && everyPass ? juce::jmax (closed, highest) : closed;
            g.passes = juce::jlimit (1, maxPasses, g.passes);
            groups.push_back (g);
            i = k;
        }
        return groups;
    }

    /** The endings each bar of a group plays in. A bar without an ending mark
        that follows an ending, up to the repeat's closing sign, belongs to that
        ending: Guitar Pro plays it only on the ending's passes. */
    static std::vector<int> endingMasksOf (const std::vector<KVTabMeasureHeader>& headers, const RepeatGroup& g)
    {
        std::vector<int> masks;
        for (int k = g.open; k <= g.last; ++k)
        {
            const auto& h = headers[(size_t) k];
            int mask = h.repeatAlternative;
            if (mask == 0 && k > g.open && k <= g.end && headers[(size_t) k - 1].repeatClose == 0)
                mask = masks.back();
            masks.push_back (mask);
        }
        return masks;
    }

    static constexpr int stop = -2;
    static constexpr int onward = -1;

    int at (D d) const
    {
        const int m = song.directionAt (d);
        return m >= 0 && m < (int) headers.size() ? m : -1;
    }

    bool standsAt (D d, int m) const { return song.directionAt (d) == m; }

    /** Plays a group from bar `from` through its passes; the bar to go on from. */
    int playGroup (const RepeatGroup& g, int from)
    {
        std::vector<int> inner ((size_t) (g.last - g.open + 1), 0);   // repeats taken per closing sign this pass
        int pass = 1;
        for (int k = from; k <= g.last;)
        {
            if (order.size() >= KVTabSongForm::maxLength)
                return stop;
            const auto& h = headers[(size_t) k];
            const int mask = g.maskOf (k);
            if (g.plays (mask, pass))
            {
                order.push_back (k);
                const int next = direction (k, pass == g.passes || mask != 0);
                if (next != onward)
                    return next;
                auto& taken = inner[(size_t) (k - g.open)];
                if (k != g.end && h.repeatClose > 0 && mask == 0 && taken < h.repeatClose)
                {
                    ++taken;   // a repeat inside the pass
                    k = g.open;
                    continue;
                }
                if (k != g.end && h.repeatClose > 0 && mask != 0 && pass < g.passes)
                {
                    ++pass;    // an ending's own closing sign
                    std::fill (inner.begin(), inner.end(), 0);
                    k = g.open;
                    continue;
                }
            }
            if (k == g.end && pass < g.passes && ! endsBeyond (g, pass))
            {
                ++pass;        // the group's closing sign, whether or not this pass played its bar
                std::fill (inner.begin(), inner.end(), 0);
                k = g.open;
                continue;
            }
            ++k;
        }
        return g.last + 1;
    }

    /** After a jump: bar i once, as on its repeat's last pass. */
    int stepOnce (int i)
    {
        const auto& g = groups[(size_t) groupOf[(size_t) i]];
        if (! g.plays (g.maskOf (i), g.passes))
            return i + 1;
        order.push_back (i);
        const int next = direction (i, true);
        return next == onward ? i + 1 : next;
    }

    /** Whether a pass has its ending after the group's last closing sign. */
    bool endsBeyond (const RepeatGroup& g, int pass) const
    {
        for (int k = g.end + 1; k <= g.last; ++k)
            if (inEnding (headers[(size_t) k].repeatAlternative, pass))
                return true;
        return false;
    }

    /** The directions at the end of bar m: `onward`, `stop` or the bar to jump to.
        A Da Capo or Dal Segno acts on the last time its bar plays. */
    int direction (int m, bool lastTime)
    {
        if (jumped && leaveFor == D::fine && standsAt (D::fine, m))
            return stop;
        if (jumped && leaveFor == D::coda && standsAt (D::daCoda, m) && at (D::coda) >= 0)
            return toCoda (D::coda);
        if (jumped && leaveFor == D::doubleCoda && standsAt (D::daDoubleCoda, m) && at (D::doubleCoda) >= 0)
            return toCoda (D::doubleCoda);
        if (jumpTaken || ! lastTime)
            return onward;

        struct Jump { D jump; D place; D then; };
        static const Jump jumps[] = {
            { D::daCapo, D::count, D::count }, { D::daCapoAlCoda, D::count, D::coda },
            { D::daCapoAlDoubleCoda, D::count, D::doubleCoda }, { D::daCapoAlFine, D::count, D::fine },
            { D::daSegno, D::segno, D::count }, { D::daSegnoAlCoda, D::segno, D::coda },
            { D::daSegnoAlDoubleCoda, D::segno, D::doubleCoda }, { D::daSegnoAlFine, D::segno, D::fine },
            { D::daSegnoSegno, D::segnoSegno, D::count }, { D::daSegnoSegnoAlCoda, D::segnoSegno, D::coda },
            { D::daSegnoSegnoAlDoubleCoda, D::segnoSegno, D::doubleCoda },
            { D::daSegnoSegnoAlFine, D::segnoSegno, D::fine },
        };
        for (auto& j : jumps)
        {
            const int place = j.place == D::count ? 0 : at (j.place);
            if (! standsAt (j.jump, m) || place < 0)
                continue;
            jumpTaken = true;
            jumped = true;
            leaveFor = j.then;
            return place;
        }
        return onward;
    }

    /** The coda plays its repeats again, as written. */
    int toCoda (D coda)
    {
        jumped = false;
        leaveFor = D::count;
        const int m = at (coda);
        return m;
    }

    const std::vector<KVTabMeasureHeader>& headers;
    const KVTabSong& song;
    std::vector<RepeatGroup> groups;
    std::vector<int> groupOf;      // per bar: its group
    std::vector<int32_t> order;
    bool jumped = false;           // between a Da Capo or Dal Segno and its coda
    bool jumpTaken = false;
    D leaveFor = D::count;         // where an "al Coda" or "al Fine" jump leads on to
};

KVTabSongForm KVTabSongForm::of (const KVTabSong& song)
{
    std::vector<KVTabMeasureHeader> headers = song.measureHeaders;
    if (headers.empty() && ! song.tracks.empty())
        for (auto& m : song.tracks[0].measures)
            headers.push_back (m.header);

    KVTabSongForm form;
    form.order = playOrder (headers, song);
    form.readTempos (song, headers);
    return form;
}

std::vector<int32_t> KVTabSongForm::playOrder (const std::vector<KVTabMeasureHeader>& headers, const KVTabSong& song)
{
    return Walk (headers, song).run();
}

void KVTabSongForm::readTempos (const KVTabSong& song, const std::vector<KVTabMeasureHeader>& headers)
{
    baseTempo = song.tempo > 0 ? song.tempo : 120.0;
    size_t count = headers.size();
    for (auto& t : song.tracks)
        count = juce::jmax (count, t.measures.size());

    int running = (int) baseTempo;
    for (size_t m = 0; m < count; ++m)
    {
        // A measure header's own tempo is a change at its start (where a reader puts one there).
        if (m < headers.size() && m > 0 && headers[m].tempo > 0 && headers[m].tempo != headers[m - 1].tempo)
            running = headers[m].tempo;
        startTempo.push_back (running);
        firstMark.push_back ((int32_t) marks.size());

        // Tempo changes inside the measure and mix-table changes on any
        // track's beats, in the order of their ticks.
        const size_t from = marks.size();
        if (m < headers.size())
            for (auto& change : headers[m].tempoChanges)
                if (change.second > 0)
                    marks.push_back ({ juce::jmax (0, change.first), change.second });
        for (auto& t : song.tracks)
        {
            if (m >= t.measures.size())
                continue;
            const auto& measure = t.measures[m];
            for (auto& b : measure.beats)
                if (b.mixTableChange.tempo > 0)
                    marks.push_back ({ juce::jmax (0, b.start - measure.header.start), b.mixTableChange.tempo });
        }
        std::stable_sort (marks.begin() + (long) from, marks.end(),
                          [] (const TempoMark& a, const TempoMark& b) { return a.tick < b.tick; });
        if (marks.size() > from)
        {
            if (marks[from].tick == 0)
                startTempo.back() = marks[from].tempo;
            running = marks.back().tempo;
        }
    }
    firstMark.push_back ((int32_t) marks.size());
}

double KVTabSongForm::quarters (int m, int t0, int t1) const
{
    if (t1 <= t0)
        return 0.0;
    if (m < 0 || m >= (int) startTempo.size())
        return (t1 - t0) / 960.0;

    double tempo = startTempo[(size_t) m];
    double ticks = 0.0;   // at the song's own tempo
    int t = t0;
    for (int k = firstMark[(size_t) m]; k < firstMark[(size_t) m + 1]; ++k)
    {
        const auto& mark = marks[(size_t) k];
        if (mark.tick <= t0)
        {
            tempo = mark.tempo;
            continue;
        }
        if (mark.tick >= t1)
            break;
        ticks += (mark.tick - t) * baseTempo / tempo;
        t = mark.tick;
        tempo = mark.tempo;
    }
    ticks += (t1 - t) * baseTempo / tempo;
    return ticks / 960.0;
}

int KVTabSongForm::entryOf (int m, int from) const
{
    int best = -1;
    for (int k = 0; k < (int) order.size(); ++k)
        if (order[(size_t) k] == m && (best < 0 || std::abs (k - from) < std::abs (best - from)))
            best = k;
    if (best >= 0)
        return best;
    for (int k = 0; k < (int) order.size(); ++k)
        if (order[(size_t) k] > m)
            return k;
    return -1;
}

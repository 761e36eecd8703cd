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
    return ((unsigned) mask >> (unsigned) juce::jlimit (0, 31, pass - 1)) & 1u;
}

/** How often the repeated section starting at `from` plays: as many times as
    its endings are numbered, else once more than its closing sign repeats. */
int passesOf (const std::vector<KVTabMeasureHeader>& headers, int from)
{
    int close = 0, highest = 0;
    bool closed = false;
    for (int k = from; k < (int) headers.size(); ++k)
    {
        const auto& h = headers[(size_t) k];
        if (k > from && h.repeatOpen)
            break;
        if (closed && h.repeatAlternative == 0)
            break;
        highest = juce::jmax (highest, highestEnding (h.repeatAlternative));
        if (! closed && h.repeatClose > 0)
        {
            close = h.repeatClose;
            closed = true;
        }
    }
    const int passes = highest > 0 ? highest : close + 1;
    return juce::jlimit (1, maxPasses, passes);
}
}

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
    using D = KVTabDirection;
    const int count = (int) headers.size();
    auto at = [&song, count] (D d) {
        const int m = song.directionAt (d);
        return m >= 0 && m < count ? m : -1;
    };
    auto jumpsAt = [&song] (D d, int m) { return song.directionAt (d) == m; };

    std::vector<int32_t> order;
    int sectionStart = 0, pass = 1, passes = 0;
    bool cameBack = false;
    bool afterJump = false;              // after Da Capo or Dal Segno every repeat plays its last pass only
    D leaveFor = D::count;               // the place an "al Coda" / "al Fine" jump leads on to
    bool taken[(size_t) D::count] = {};

    for (int i = 0; i < count && order.size() < maxLength;)
    {
        const auto& h = headers[(size_t) i];
        if (h.repeatOpen && ! cameBack)
        {
            sectionStart = i;
            pass = 1;
            passes = 0;
        }
        cameBack = false;
        if (passes == 0)
            passes = passesOf (headers, sectionStart);
        if (afterJump)
            pass = passes;

        const int mask = h.repeatAlternative;
        if (mask != 0 && ! inEnding (mask, pass))
        {
            ++i;   // another pass's ending
            continue;
        }
        order.push_back (i);

        if (leaveFor == D::fine && jumpsAt (D::fine, i))
            break;

        if (h.repeatClose > 0 && pass < passes)
        {
            i = sectionStart;
            ++pass;
            cameBack = true;
            continue;
        }
        // An ending without a closing sign of its own still leads back when the next ending follows it.
        if (mask != 0 && pass < passes && i + 1 < count)
        {
            const int next = headers[(size_t) i + 1].repeatAlternative;
            if (next != 0 && ! inEnding (next, pass))
            {
                i = sectionStart;
                ++pass;
                cameBack = true;
                continue;
            }
        }
        if (h.repeatClose > 0)
        {
            sectionStart = i + 1;   // a later closing sign without an opening one repeats from here
            pass = 1;
            passes = 0;
        }

        // Directions act at the end of their measure, each once.
        int target = -1;
        if (leaveFor == D::coda && jumpsAt (D::daCoda, i) && at (D::coda) >= 0)
            target = at (D::coda), leaveFor = D::count;
        else if (leaveFor == D::doubleCoda && jumpsAt (D::daDoubleCoda, i) && at (D::doubleCoda) >= 0)
            target = at (D::doubleCoda), leaveFor = D::count;
        else
        {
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
                if (taken[(size_t) j.jump] || ! jumpsAt (j.jump, i))
                    continue;
                const int place = j.place == D::count ? 0 : at (j.place);
                if (place < 0)
                    continue;
                taken[(size_t) j.jump] = true;
                target = place;
                leaveFor = j.then;
                afterJump = true;
                break;
            }
        }
        if (target >= 0)
        {
            i = target;
            sectionStart = target;
            passes = 0;
            continue;
        }
        ++i;
    }
    return order;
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

#include "tab/KVTabFingering.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>

namespace
{
constexpr size_t maxSearched = 6;   // notes of a beat given strings: six strings take no more (a damaged file may list more)

/** A note of a beat being fingered: its written string and pitch, the string
    it would rather keep, and the string it gets (-1: none reaches it). */
struct FingeredNote
{
    KVTabNote* note;
    int from, pitch, own, to;
};

/** Gives the notes of one beat, which sound together, a string each: as many
    notes as can sound, each as near the string it would rather keep as the
    others let it. A note both voices write on one string shares one string. */
void chooseStrings (std::vector<FingeredNote>& notes, const std::function<bool (int pitch, int string)>& reaches)
{
    std::vector<int> firstOf (notes.size());
    for (size_t a = 0; a < notes.size(); ++a)
    {
        firstOf[a] = (int) a;
        for (size_t b = 0; b < a && firstOf[a] == (int) a; ++b)
            if (notes[b].from == notes[a].from && notes[b].pitch == notes[a].pitch)
                firstOf[a] = (int) b;
    }
    std::vector<int> best (notes.size(), -1), trial (notes.size(), -1);
    int bestCost = std::numeric_limits<int>::max();
    std::function<void (size_t, int, int)> search = [&] (size_t a, int used, int cost) {
        if (cost >= bestCost)
            return;
        if (a == notes.size())
        {
            bestCost = cost;
            best = trial;
            return;
        }
        if (firstOf[a] != (int) a)
        {
            trial[a] = trial[(size_t) firstOf[a]];
            search (a + 1, used, cost);
            return;
        }
        for (int j = 0; j < 6 && a < maxSearched; ++j)
            if ((used & (1 << j)) == 0 && reaches (notes[a].pitch, j))
            {
                trial[a] = j;
                search (a + 1, used | (1 << j), cost + std::abs (j - notes[a].own));
            }
        trial[a] = -1;
        search (a + 1, used, cost + 100);   // left silent
    };
    search (0, 0, 0);
    for (size_t a = 0; a < notes.size(); ++a)
        notes[a].to = best[a];
}
}

std::vector<KVTabFingering::Unplayed> KVTabFingering::fit (KVTabTrack& track)
{
    std::vector<Unplayed> unplayed;
    if (track.strings.size() != 6)
        return unplayed;

    int written[6], reached[6];
    bool fits = true;
    for (int i = 0; i < 6; ++i)
    {
        written[i] = track.strings[(size_t) i].value;
        const int d = written[i] - standardOpenNotes[i];
        reached[i] = standardOpenNotes[i] + juce::jlimit (lowestTuner, highestTuner, d);
        fits = fits && reached[i] == written[i];
    }
    if (fits)
        return unplayed;

    auto fretOn = [&track, &reached] (int pitch, int j) {
        const int fret = pitch - reached[j];
        return fret >= 0 && fret + track.capo <= highestFret ? fret : -1;
    };
    int carried[6] = { -1, -1, -1, -1, -1, -1 };   // per written string: where its last tie origin went
    for (size_t m = 0; m < track.measures.size(); ++m)
    {
        auto& beats = track.measures[m].beats;
        for (size_t k = 0; k < beats.size(); ++k)
        {
            // Its own string first; a tied note the string its origin went to.
            std::vector<FingeredNote> placing;
            for (auto& voice : beats[k].voices)
                for (auto& n : voice.notes)
                    if (n.string >= 1 && n.string <= 6 && n.value >= 0)
                    {
                        const int from = n.string - 1;
                        const int own = n.tied && carried[from] >= 0 ? carried[from] : from;
                        placing.push_back ({ &n, from, written[from] + n.value, own, -1 });
                    }
            chooseStrings (placing, [&fretOn] (int pitch, int j) { return fretOn (pitch, j) >= 0; });

            for (auto& p : placing)
            {
                auto& n = *p.note;
                if (p.to < 0)
                {
                    unplayed.push_back ({ (int32_t) m, (int32_t) k, p.pitch + track.capo });
                    n.value = -1;   // silent: no free string reaches it
                    continue;
                }
                // Frets written beside the note (grace, trill) mean pitches on its written string.
                const int shift = written[p.from] - reached[p.to];
                n.string = p.to + 1;
                n.value = p.pitch - reached[p.to];
                if (n.effect.grace && ! n.effect.graceDead)
                    n.effect.graceFret = juce::jmax (0, n.effect.graceFret + shift);
                if (n.effect.trill)
                    n.effect.trillFret = juce::jmax (0, n.effect.trillFret + shift);
                if (n.tieOrigin)
                    carried[p.from] = p.to;
            }
        }
    }
    for (int i = 0; i < 6; ++i)
        track.strings[(size_t) i].value = reached[i];
    return unplayed;
}

void KVTabFingering::placePitches (KVTabTrack& track)
{
    track.strings.clear();
    for (int i = 0; i < 6; ++i)
        track.strings.push_back ({ i + 1, standardOpenNotes[i] });
    track.outOfRangeNotes = 0;

    for (auto& measure : track.measures)
        for (auto& beat : measure.beats)
            for (auto& voice : beat.voices)
            {
                std::vector<KVTabNote*> pitched;
                for (auto& n : voice.notes)
                    if (n.pitch >= 0)
                        pitched.push_back (&n);
                std::sort (pitched.begin(), pitched.end(), [] (auto* a, auto* b) { return a->pitch > b->pitch; });

                bool taken[6] = {};
                for (auto* n : pitched)
                {
                    const int pitch = n->pitch - track.capo;
                    int chosen = -1;
                    for (int j = 0; j < 6 && chosen < 0; ++j)
                        if (! taken[j] && pitch >= standardOpenNotes[j] && pitch - standardOpenNotes[j] + track.capo <= highestFret)
                            chosen = j;
                    if (chosen < 0)
                    {
                        ++track.outOfRangeNotes;
                        n->value = -1;   // silent
                        continue;
                    }
                    taken[chosen] = true;
                    n->string = chosen + 1;
                    n->value = pitch - standardOpenNotes[chosen];
                }
            }
}

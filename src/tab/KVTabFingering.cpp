#include "tab/KVTabFingering.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>

namespace
{
constexpr int standardOpenNotes[6] = { 64, 59, 55, 50, 45, 40 };   // string 1 first
constexpr size_t maxSearched = 6;   // notes of a beat given strings: six strings take no more (a damaged file may list more)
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
            // The notes of one beat sound together: each keeps a string of its own.
            struct Placing
            {
                KVTabNote* note;
                int from, pitch, to;
            };
            std::vector<Placing> placing;
            for (auto& voice : beats[k].voices)
                for (auto& n : voice.notes)
                    if (n.string >= 1 && n.string <= 6 && n.value >= 0)
                        placing.push_back ({ &n, n.string - 1, written[n.string - 1] + n.value, -1 });

            // A note both voices write on one string is placed once.
            std::vector<int> firstOf (placing.size());
            for (size_t a = 0; a < placing.size(); ++a)
            {
                firstOf[a] = (int) a;
                for (size_t b = 0; b < a; ++b)
                    if (placing[b].from == placing[a].from && placing[b].pitch == placing[a].pitch)
                    {
                        firstOf[a] = (int) b;
                        break;
                    }
            }
            // Each note on a free string that reaches it: as many notes as
            // can sound, each as near its own string (a tied note: the string
            // its origin went to) as the others let it.
            std::vector<int> best (placing.size(), -1), trial (placing.size(), -1);
            int bestCost = std::numeric_limits<int>::max();
            std::function<void (size_t, int, int)> search = [&] (size_t a, int used, int cost) {
                if (cost >= bestCost)
                    return;
                if (a == placing.size())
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
                const auto& p = placing[a];
                const int own = p.note->tied && carried[p.from] >= 0 ? carried[p.from] : p.from;
                for (int j = 0; j < 6 && a < maxSearched; ++j)
                    if ((used & (1 << j)) == 0 && fretOn (p.pitch, j) >= 0)
                    {
                        trial[a] = j;
                        search (a + 1, used | (1 << j), cost + std::abs (j - own));
                    }
                trial[a] = -1;
                search (a + 1, used, cost + 100);
            };
            search (0, 0, 0);
            for (size_t a = 0; a < placing.size(); ++a)
                placing[a].to = best[a];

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

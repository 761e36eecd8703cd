#include "tab/KVTabFingering.h"

#include <algorithm>
#include <cstdlib>

namespace
{
constexpr int standardOpenNotes[6] = { 64, 59, 55, 50, 45, 40 };   // string 1 first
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

    for (size_t m = 0; m < track.measures.size(); ++m)
    {
        auto& beats = track.measures[m].beats;
        for (size_t k = 0; k < beats.size(); ++k)
            for (auto& voice : beats[k].voices)
                for (auto& n : voice.notes)
                {
                    if (n.string < 1 || n.string > 6 || n.value < 0)
                        continue;
                    const int from = n.string - 1;
                    const int pitch = written[from] + n.value;
                    // Its own string first, then the nearest other string that reaches the pitch.
                    int best = -1;
                    for (int j = 0; j < 6; ++j)
                    {
                        const int fret = pitch - reached[j];
                        if (fret < 0 || fret + track.capo > highestFret)
                            continue;
                        if (best < 0 || std::abs (j - from) < std::abs (best - from))
                            best = j;
                    }
                    if (best < 0)
                    {
                        unplayed.push_back ({ (int32_t) m, (int32_t) k, pitch + track.capo });
                        n.value = -1;   // silent: no string reaches it
                        continue;
                    }
                    const int shift = (written[from] - reached[best]);
                    n.string = best + 1;
                    n.value = pitch - reached[best];
                    if (n.effect.grace)
                        n.effect.graceFret = juce::jmax (0, n.effect.graceFret + shift);
                    if (n.effect.trill)
                        n.effect.trillFret = juce::jmax (0, n.effect.trillFret + shift);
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

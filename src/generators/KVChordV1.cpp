/*
 * Keeps a chord's names, position and frets in step, in both directions. Names and position select
 * a preset row that supplies the frets; frets on tuned strings become pitches, which are matched
 * against interval masks to find the names and position. Detection without preset matching ends in
 * the preset lookup too, so it can replace the frets.
 */
#include "generators/KVChordV1.h"
#include "generators/KVVocabulary.h"

#include <algorithm>
#include <set>

void KVChordV1::updatePresetIndexAndFrets()
{
    const int t = indexOfName (CHORD_TYPE_NAMES, typeName);
    const int r = indexOfName (NOTE_NAMES, rootName);
    if (t < 0 || r < 0)
    {
        // No row for names outside the tables: keep the frets as they are.
        presetIndex = -1;
        return;
    }
    // Type 2, root 4, position 1 gives 72 + 12 + 1 = 85. The user position 3 wraps to 0, so the
    // index stays in range while the frets are kept.
    presetIndex = t * 36 + r * 3 + (((position % 3) + 3) % 3);
    if (position != userPosition)
        std::copy (chordPresets[presetIndex], chordPresets[presetIndex] + 6, frets);
}

void KVChordV1::updateChordFromChordmap (const int* openPitches)
{
    if (openPitches == nullptr)
        return;
    std::deque<int> pitches;
    int bassCount = 0;
    for (int s = 0; s < 6; ++s)
    {
        if (frets[s] == -1)
            continue;
        const int p = openPitches[s] + frets[s];
        // A pitch class already heard on a lower string is dropped, octaves included.
        const bool repeated = std::any_of (pitches.begin(), pitches.end(),
                                           [p] (int q) { return ((q - p) % 12 + 12) % 12 == 0; });
        if (repeated)
            continue;
        pitches.push_back (p);
        // Strings are visited from the lowest, so the pitches counted here are the first bassCount
        // entries, as detectChord expects.
        if (s < 4)
            ++bassCount;
    }
    detectChord (bassCount, pitches, true);
}

void KVChordV1::detectChord (int bassCount, const std::deque<int>& pitches, bool matchPreset)
{
    const int candidates = std::min (bassCount, (int) pitches.size());
    if (pitches.size() >= 2)
    {
        // Every candidate root is tried in one tier before the next tier, so an earlier tier wins
        // over an earlier root.
        for (const auto& tier : stdChords)
            for (int i = 0; i < candidates; ++i)
            {
                // One bit per semitone above the candidate root: 48, 52 and 55 from 48 set bits 0,
                // 4 and 7, and the root's own bit is then cleared.
                uint32_t held = 0;
                for (int u : pitches)
                    held |= 1u << (((u - pitches[(size_t) i]) % 12 + 12) % 12);
                held &= ~1u;

                for (const auto& shape : tier)
                {
                    const int t = indexOfName (CHORD_TYPE_NAMES, shape.first);
                    // Held notes must all belong to the shape, but the shape may have notes that
                    // are not held, so the order of shapes within a tier decides between several
                    // fits.
                    if ((held & ~(uint32_t) shape.second) != 0 || t < 0)
                        continue;

                    const int w = ((pitches[(size_t) i] % 12) + 12) % 12;
                    rootName = NOTE_NAMES[w];
                    typeName = shape.first;
                    if (matchPreset)
                    {
                        position = userPosition;
                        for (int p = 0; p < 3; ++p)
                            if (std::equal (frets, frets + 6, chordPresets[t * 36 + w * 3 + p]))
                            {
                                position = p;
                                break;
                            }
                    }
                    else
                    {
                        // The position is the number of chord tones from the root up to the lowest
                        // note, at most 2. With root class 0, intervals 4 and 7 and a lowest pitch
                        // of 52, b is 4 and the position 1.
                        const int lowest = *std::min_element (pitches.begin(), pitches.end());
                        const int b = ((lowest - w) % 12 + 12) % 12;
                        const uint32_t withRoot = (uint32_t) shape.second | 1u;
                        int count = 0;
                        for (int bit = 1; bit <= b; ++bit)
                            count += (withRoot >> bit) & 1u;
                        position = std::min (count, 2);
                    }
                    if (position != userPosition && typeName != "User")
                        updatePresetIndexAndFrets();
                    return;
                }
            }
    }

    rootName = pitches.size() == 1 ? NOTE_NAMES[((pitches.front() % 12) + 12) % 12] : juce::String ("C");
    typeName = "User";
    position = userPosition;
}

std::list<int> KVChordV1::getChordNotes() const
{
    std::array<int, 12> spelled {};
    const int count = getChordNotes (spelled);
    return { spelled.begin(), spelled.begin() + count };
}

int KVChordV1::getChordNotes (std::array<int, 12>& notes) const
{
    const int r = indexOfName (NOTE_NAMES, rootName);
    if (r < 0)
        return 0;
    const uint32_t mask = stdChordMask (typeName);
    int count = 0;
    // The root and at most eleven intervals fill the twelve entries, so the array cannot overflow.
    notes[(size_t) count++] = 36 + r;
    for (int k = 1; k < 12; ++k)
        if ((mask >> k) & 1u)
            notes[(size_t) count++] = 36 + r + k;
    return count;
}

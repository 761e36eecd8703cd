/*
 * Turns the root, type and position parameters into playable chord records, and converts records
 * to and from the shapes the control module works with. A rebuild writes names and position first,
 * because the preset lookup takes its input from the record. Shapes are copies: editing one
 * changes no slot until setDetectedChord writes it back.
 */
#include "params/KNGChordSlots.h"
#include "params/LocalParameters.h"
#include "shared/KVSharedTables.h"

#include <deque>

namespace
{
// An index outside the table gives an empty name. Shapes can carry -1 here, because toShape stores
// indexOf's result for a name that is not in the table.
juce::String nameAt (const juce::StringArray& names, int index)
{
    return index >= 0 && index < names.size() ? names[index] : juce::String();
}
} // namespace

KNGChordSlots::KNGChordSlots (KNGParameterList& l) : list (l) {}

bool KNGChordSlots::rebuild (int slot)
{
    if (slot < 0 || slot >= numSlots)
        return false;

    // The three parameter runs are parallel: slot 3 reads ids 330, 355 and 380, and the detected
    // chord in slot 24 reads 351, 376 and 401.
    auto& chord = slots[(size_t) slot];
    chord.rootName = nameAt (NOTE_NAMES, (int) list.getParameter (firstRootId + slot));
    chord.typeName = nameAt (CHORD_TYPE_NAMES, (int) list.getParameter (firstTypeId + slot));
    chord.position = (int32_t) list.getParameter (firstPositionId + slot);

    // A user chord keeps its own fingering.
    if (chord.position != KVChordV1::userPosition && chord.typeName != nameAt (CHORD_TYPE_NAMES, userType))
        chord.updatePresetIndexAndFrets();
    return true;
}

void KNGChordSlots::shiftUserFrets (int slot, bool up)
{
    if (slot < 0 || slot >= numBankSlots)
        return;
    auto& chord = slots[(size_t) slot];
    const bool user = (int) list.getParameter (firstTypeId + slot) == userType
                      || chord.position == KVChordV1::userPosition;
    if (! user)
        return;

    // Wrapping by an octave keeps the note name: 24 going up would be 25 and becomes 13, 0 going
    // down would be -1 and becomes 11. A string not played stays at -1.
    for (auto& fret : chord.frets)
    {
        if (fret == -1)
            continue;
        if (up)
            fret = fret == 24 ? 13 : fret + 1;
        else
            fret = fret == 0 ? 11 : fret - 1;
    }
}

int KNGChordSlots::activeSlotIndex() const
{
    if (list.getParameter (chordModeId) > 0.5f)
        return detectedSlot;
    // An index outside the bank plays the nearest slot, so 30 selects slot 23.
    return juce::jlimit (0, numBankSlots - 1, (int) list.getParameter (chordIndexId));
}

KNGChordShape KNGChordSlots::toShape (const KVChordV1& chord)
{
    KNGChordShape shape;
    for (size_t s = 0; s < 6; ++s)
        shape.frets[s] = chord.frets[s];

    // Without a valid row, such as the -1 setDetectedChord gives a user chord, the chord's own
    // frets stand in, with unplayed strings raised from -1 to 0.
    const bool preset = chord.presetIndex >= 0 && chord.presetIndex < KVChordV1::numPresetRows;
    for (size_t s = 0; s < 6; ++s)
        shape.presetFrets[s] = preset ? KVChordV1::arpChordPresets[chord.presetIndex][s]
                                      : juce::jmax (0, chord.frets[s]);

    shape.rootIndex = NOTE_NAMES.indexOf (chord.rootName);
    shape.typeIndex = CHORD_TYPE_NAMES.indexOf (chord.typeName);
    shape.position = chord.position;
    shape.isUser = shape.typeIndex == userType;
    return shape;
}

// presetIndex is left as it was, so a caller that needs it must set it afterwards.
void KNGChordSlots::fromShape (const KNGChordShape& shape, KVChordV1& chord)
{
    chord.rootName = nameAt (NOTE_NAMES, shape.rootIndex);
    chord.typeName = nameAt (CHORD_TYPE_NAMES, shape.isUser ? userType : shape.typeIndex);
    chord.position = shape.position;
    for (size_t s = 0; s < 6; ++s)
        chord.frets[s] = shape.frets[s];
}

KNGChordShape KNGChordSlots::getActiveChord() const
{
    return toShape (slots[(size_t) activeSlotIndex()]);
}

KNGChordShape KNGChordSlots::getDetectedChord() const
{
    return toShape (slots[(size_t) detectedSlot]);
}

void KNGChordSlots::setDetectedChord (const KNGChordShape& chord)
{
    auto& detected = slots[(size_t) detectedSlot];
    fromShape (chord, detected);
    const bool preset = chord.position != KVChordV1::userPosition && ! chord.isUser;
    const auto frets = chord.frets;
    if (preset)
        detected.updatePresetIndexAndFrets();
    else
        detected.presetIndex = -1;
    // The strum keys refret the chord for the played key: keep their frets.
    for (size_t s = 0; s < 6; ++s)
        detected.frets[s] = frets[s];
}

void KNGChordSlots::detectChord (const int32_t* keys, int numKeys, KNGChordShape& result)
{
    std::deque<int> pitches;
    int bassCount = 0;
    for (int i = 0; i < numKeys; ++i)
    {
        pitches.push_back (keys[i]);
        if (keys[i] <= 47)
            ++bassCount;   // the candidate roots: keys of the lower chord octave
    }

    // Held keys carry no fingering to match against a preset: the position
    // follows the lowest key, and the chord takes that position's preset
    // frets, so the strum sounds the chord that was detected.
    KVChordV1 chord;
    // Keys 40, 47 and 52 give a bass count of 2; with no key at or below 47 the count passed is
    // still 1.
    chord.detectChord (juce::jmax (1, bassCount), pitches, false);
    result = toShape (chord);
}

void KNGChordSlots::updatePresetIndexAndFrets (KNGChordShape& shape)
{
    // The lookup runs on a temporary record, so no slot changes.
    KVChordV1 chord;
    fromShape (shape, chord);
    chord.updatePresetIndexAndFrets();
    shape = toShape (chord);
}

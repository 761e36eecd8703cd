/*
 * Fits the general preset table of PresetContent to chord banks by supplying the columns, the
 * filter, the sort order and the load step. Key and category are answered here, and the other
 * columns go to the base class's file-column helpers. Choosing a row turns its PresetInfo into a
 * KVChordFile, which the parameter list reads.
 */
#include "ui/pages/strum/ChordPresetContent.h"

#include "generators/KVVocabulary.h"
#include "params/LocalParameters.h"
#include "shared/KVSharedTables.h"

ChordPresetContent::ChordPresetContent (juce::Component* parent, KNGParameterList& l, KVPresetManager& m)
    : PresetContent (parent, &l, chordBankPreset, m), chordList (l)
{
    // The order matters: "Rat", "Key" and "Cat" stand fourth, fifth and sixth, matching the ids 4,
    // 5 and 6 used by getRatingColumnID and the switches below.
    buildTable ("presetIconChords", { { "Name", 130, 130, 0.23f }, { "LMTime", 120, 120, 0.18f },
                                      { "Author", 100, 100, 0.18f }, { "Rat", 85, 85, 0.15f }, { "Key", 20, 20, 0.06f },
                                      { "Cat", 100, 100, 0.14f } });
    setSize (820, 420);
}

KVChordFile ChordPresetContent::chordFileFor (const PresetInfo& info)
{
    KVChordFile file;
    // Keeps what stands before the last slash, so "a/b/c" gives "a/b". A path without a slash is
    // kept whole.
    file.folder = info.path.upToLastOccurrenceOf ("/", false, false);
    file.name = info.name;
    file.author = info.author;
    const int key = indexOfName (NOTE_NAMES, info.key);
    file.key = key >= 0 ? key : 11;
    const int category = indexOfName (CATEGORIES, info.category);
    file.categoryIndex = category >= 0 ? category : 12;
    return file;
}

juce::String ChordPresetContent::getColumnString (int row, int columnId)
{
    if (! juce::isPositiveAndBelow (row, (int) shownPresets.size()))
        return {};
    const auto& info = shownPresets[(size_t) row];
    switch (columnId)
    {
        case 5: return info.key;
        case 6: return info.category;
        default: return fileColumnText (info, columnId);   // the rating column shows stars
    }
}

bool ChordPresetContent::sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const
{
    // Texts by code point (capitals first), the key ignoring case.
    const bool f = sortForwards;
    switch (sortColumnId)
    {
        // The direction swaps the comparison and does not negate it, so equal keys give false both
        // ways, as a strict ordering for sorting requires.
        case 5: return f ? a.key.compareIgnoreCase (b.key) < 0 : a.key.compareIgnoreCase (b.key) > 0;
        case 6: return textOrder (a.category, b.category, f);
        default: return fileColumnOrder (a, b);
    }
}

void ChordPresetContent::filterList (const std::vector<PresetInfo>& presets)
{
    // The combo box decides on the category, while the search text is matched against the five
    // texts returned here.
    filterBy (
        presets, [this] (const PresetInfo& info) { return filterPasses (info.category, *categoryBox); },
        [] (const PresetInfo& info) -> juce::StringArray {
            return { info.category, info.author, info.name, info.key, timeText (info) };
        });
}

void ChordPresetContent::loadPreset (const PresetInfo& info)
{
    // A file that cannot be read leaves the bank and its record as they were.
    lastLoadRead = chordList.loadChords (chordFileFor (info));
}

#include "ui/pages/strum/ChordPresetContent.h"

#include "generators/KVVocabulary.h"
#include "params/LocalParameters.h"

ChordPresetContent::ChordPresetContent (KNGParameterList& l, KVPresetManager& m)
    : KVLibraryPage (m, { { "Name", 130, 0.23f }, { "LMTime", 120, 0.18f }, { "Author", 100, 0.18f },
                          { "Rat", 85, 0.15f }, { "Key", 20, 0.06f }, { "Cat", 100, 0.14f } }),
      list (l)
{
    setSize (820, 420);
}

KVChordFile ChordPresetContent::chordFileFor (const PresetInfo& info)
{
    KVChordFile file;
    file.folder = info.path.upToLastOccurrenceOf ("/", false, false);
    file.name = info.name;
    file.author = info.author;
    const int key = indexOfName (NOTE_NAMES, info.key);
    file.key = key >= 0 ? key : 11;
    const int category = indexOfName (CATEGORIES, info.category);
    file.categoryIndex = category >= 0 ? category : 12;
    return file;
}

juce::String ChordPresetContent::getColumnString (int row, int columnId) const
{
    if (! juce::isPositiveAndBelow (row, (int) shown.size()))
        return {};
    const auto& info = shown[(size_t) row];
    switch (columnId)
    {
        case 5: return info.key;
        case 6: return info.category;
        default: return commonColumnText (info, columnId);
    }
}

bool ChordPresetContent::lessByColumn (const PresetInfo& a, const PresetInfo& b, int columnId) const
{
    switch (columnId)
    {
        case 5: return a.key.compareIgnoreCase (b.key) < 0;
        case 6: return a.category < b.category;
        default: return lessByCommonColumn (a, b, columnId);
    }
}

juce::StringArray ChordPresetContent::searchTexts (const PresetInfo& info) const
{
    return { info.category, info.author, info.name, info.key, timeText (info) };
}

bool ChordPresetContent::loadPreset (const PresetInfo& info)
{
    // A file that cannot be read leaves the bank and its record as they were.
    return list.loadChords (chordFileFor (info));
}

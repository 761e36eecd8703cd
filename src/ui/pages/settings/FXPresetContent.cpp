/*
 * Gives the shared preset browser its effect and amplifier form: five columns, their texts, the
 * searched fields and the order by category. The column ids 1 to 5 follow the order of the list
 * given to buildTable, so a moved column also changes the cases below and the rating column's id.
 */
#include "ui/pages/settings/FXPresetContent.h"

#include "presets/KVPresetManager.h"


FXPresetContent::FXPresetContent (juce::Component* parent, KNGParameterList* list, PresetType kind, KVPresetManager& manager)
    : PresetContent (parent, list, kind, manager)
{
    // The proportions leave 9 % of the table free.
    buildTable (kind == ampPreset ? "presetIconAmp" : "presetIconEffects",
                { { "Name", 130, 130, 0.25f }, { "LMTime", 120, 120, 0.20f }, { "Author", 120, 40, 0.18f },
                  { "Rat", 85, 85, 0.15f }, { "Cat", 100, 40, 0.13f } });
    setSize (820, 420);
}

FXPresetContent::~FXPresetContent() = default;

void FXPresetContent::loadPreset (const PresetInfo& info)
{
    presetManager.loadPreset (info.path);
}

juce::String FXPresetContent::getColumnString (int row, int columnId)
{
    // A row outside the filtered list gives an empty text instead of a read past shownPresets.
    if (! juce::isPositiveAndBelow (row, (int) shownPresets.size()))
        return {};
    const auto& info = shownPresets[(size_t) row];
    switch (columnId)
    {
        case 1: return info.name;
        case 2: return timeText (info);
        case 3: return info.author;
        case 5: return info.category;
        // Column 4, the rating, has no text and ends here.
        default: return {};
    }
}

void FXPresetContent::filterList (const std::vector<PresetInfo>& presets)
{
    filterBy (
        presets, [this] (const PresetInfo& info) { return filterPasses (info.category, *categoryBox); },
        [] (const PresetInfo& info) -> juce::StringArray { return { info.author, info.name, timeText (info) }; });
}

bool FXPresetContent::sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const
{
    // Category is the one column ordered here; the others go to fileColumnOrder.
    if (sortColumnId == 5)
        return textOrder (a.category, b.category, sortForwards);
    return fileColumnOrder (a, b);
}

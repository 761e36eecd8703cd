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

void FXPresetContent::doSort()
{
    sortShown ([this] (const PresetInfo& a, const PresetInfo& b) { return sortPresetFiles (a, b); });
}

void FXPresetContent::loadPreset (const PresetInfo& info)
{
    presetManager.loadPreset (info.path);
}

juce::String FXPresetContent::getColumnString (int row, int columnId)
{
    if (! juce::isPositiveAndBelow (row, (int) shownPresets.size()))
        return {};
    const auto& info = shownPresets[(size_t) row];
    switch (columnId)
    {
        case 1: return info.name;
        case 2: return timeText (info);
        case 3: return info.author;
        case 5: return info.category;
        default: return {};
    }
}

void FXPresetContent::filterList (const std::vector<PresetInfo>& presets)
{
    startFiltering();
    const auto search = searchField->getText();
    const bool searchOn = searching();
    for (const auto& info : presets)
    {
        if (! filterPasses (info.category, *categoryBox))
            continue;
        if (searchOn && ! searchMatches (info, search, { info.author, info.name, timeText (info) }))
            continue;
        shownPresets.push_back (info);
    }
    finishFiltering();
}

bool FXPresetContent::sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const
{
    const bool f = sortForwards;
    switch (sortColumnId)
    {
        case 1: return textOrder (a.name, b.name, f);
        case 2: return f ? a.lastModified < b.lastModified : a.lastModified > b.lastModified;
        case 3: return textOrder (a.author, b.author, f);
        case 4: return f ? a.rating < b.rating : a.rating > b.rating;
        case 5: return textOrder (a.category, b.category, f);
        default: return false;
    }
}

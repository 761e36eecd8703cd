#pragma once

#include "ui/pages/settings/PresetContent.h"

/** The browser page of one effect's presets or of the amplifier presets:
    five columns (name, time, author, rating, category) and the category filter. */
class FXPresetContent : public PresetContent
{
public:
    FXPresetContent (juce::Component* parent, KNGParameterList* list, PresetType kind, KVPresetManager& manager);
    ~FXPresetContent() override;

    void loadPreset (const PresetInfo& info) override;
    int getRatingColumnID() const override { return 4; }
    juce::String getColumnString (int row, int columnId) override;
    void filterList (const std::vector<PresetInfo>& presets) override;
    /** True when a goes before b for the sort column and direction. */
    bool sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const override;
};

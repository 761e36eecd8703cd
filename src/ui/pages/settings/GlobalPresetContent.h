#pragma once

#include "ui/pages/settings/PresetContent.h"

/** The browser page of instrument presets: eight columns (name, time, type,
    distortion, library, category, author, rating) and four filters
    (category, type, library, distortion) beside the search field. */
class GlobalPresetContent : public PresetContent
{
public:
    GlobalPresetContent (juce::Component* parent, KNGParameterList* list, PresetType kind, KVPresetManager& manager);
    ~GlobalPresetContent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;

    void loadPreset (const PresetInfo& info) override;
    int getRatingColumnID() const override { return 8; }
    juce::String getColumnString (int row, int columnId) override;
    void filterList (const std::vector<PresetInfo>& presets) override;
    /** True when a goes before b for the sort column and direction. */
    bool sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const override;

    std::unique_ptr<KVSimpleComboBox> typeFilter;
    std::unique_ptr<KVSimpleComboBox> distFilter;
    std::unique_ptr<KVSimpleComboBox> libFilter;
};

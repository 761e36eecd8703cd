#pragma once

#include "ui/pages/settings/PresetContent.h"

#include <memory>

class KNGParameterList;

/** The strum-pattern library page: the pattern folders as a tree beside a
    table of name, time, author, rating, quantize, signature, tempo and
    category; filters by category and time signature, and a search over every
    shown text. A chosen row is read into the current pattern slot before the
    slot takes its name, so a file that cannot be read leaves the slot, its
    notes and its unsaved mark alone. */
class PatternPresetContent : public PresetContent
{
public:
    PatternPresetContent (juce::Component* parent, KNGParameterList& list, KVPresetManager& manager);
    ~PatternPresetContent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;

    /** Reads the row's pattern into the current slot (see PresetContent::lastLoadRead). */
    void loadPreset (const PresetInfo& info) override;
    int getRatingColumnID() const override { return 4; }
    juce::String getColumnString (int row, int columnId) override;
    void filterList (const std::vector<PresetInfo>& presets) override;
    /** True when a goes before b for the sort column and direction. */
    bool sortPresetFiles (const PresetInfo& a, const PresetInfo& b) const override;

    std::unique_ptr<KVSimpleComboBox> signatureBox;

private:
    KNGParameterList& patternList;
};

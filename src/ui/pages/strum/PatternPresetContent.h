#pragma once

#include "ui/pages/strum/KVLibraryPage.h"

class KNGParameterList;

/** The strum-pattern library page: name, time, author, rating, quantize,
    signature, tempo, category; a second filter by time signature. */
class PatternPresetContent : public KVLibraryPage
{
public:
    PatternPresetContent (KNGParameterList& list, KVPresetManager& manager);

    juce::String getColumnString (int row, int columnId) const override;
    void comboBoxChanged (juce::ComboBox*) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    juce::ComboBox signatureFilter;

protected:
    bool lessByColumn (const PresetInfo& a, const PresetInfo& b, int columnId) const override;
    bool passesOwnFilters (const PresetInfo&) const override;
    juce::StringArray searchTexts (const PresetInfo&) const override;
    bool loadPreset (const PresetInfo&) override;

private:
    KNGParameterList& list;
};

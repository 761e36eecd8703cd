#pragma once

#include "ui/pages/strum/KVLibraryPage.h"

class KNGParameterList;

/** The riff library page: name, time, author, rating, key, quantize,
    signature, tempo, type and category; filters by category, time signature
    and riff type. A chosen row is read before the riff takes its name, so a
    file that cannot be read leaves the riff and its header as they were. */
class RiffPresetContent : public KVLibraryPage
{
public:
    RiffPresetContent (KNGParameterList& list, KVPresetManager& manager);

    juce::String getColumnString (int row, int columnId) const override;
    void comboBoxChanged (juce::ComboBox*) override;
    void resized() override;
    void paint (juce::Graphics&) override;

    juce::ComboBox signatureFilter, typeFilter;

protected:
    bool lessByColumn (const PresetInfo& a, const PresetInfo& b, int columnId) const override;
    bool passesOwnFilters (const PresetInfo&) const override;
    juce::StringArray searchTexts (const PresetInfo&) const override;
    bool loadPreset (const PresetInfo&) override;

private:
    static int captionWidth (const char* text);

    KNGParameterList& list;
};

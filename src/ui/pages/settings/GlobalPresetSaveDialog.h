#pragma once

#include "ui/pages/settings/PresetSaveDialog.h"

#include <unordered_map>

class KVInstrument;

/** Saves an instrument preset: the whole instance state tagged with author,
    category, distortion class, playing role, sample library and a rating of 0. */
class GlobalPresetSaveDialog : public PresetSaveDialog
{
public:
    static const juce::StringArray distStrings_;
    static const juce::StringArray typeStrings_;
    /** Sample-library label by database key (the database name without the product code, lower case). */
    static const std::unordered_map<juce::String, juce::String> dbTypeMap_;

    GlobalPresetSaveDialog (juce::ChangeListener* listener, KNGParameterList* list, KVInstrument* instrument);
    ~GlobalPresetSaveDialog() override;

    /** "Lib" for a database name: its label, or an empty text for an unknown key. */
    static juce::String libraryLabel (const juce::String& databaseName);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool savePreset (const juce::String& path) override;

    KVSimpleComboBox& getDistBox() { return *distBox; }
    KVSimpleComboBox& getTypeBox() { return *typeBox; }

private:
    KVInstrument* instrument;
    std::unique_ptr<KVSimpleComboBox> distBox, typeBox;
};

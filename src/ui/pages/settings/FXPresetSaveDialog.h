#pragma once

#include "ui/pages/settings/PresetSaveDialog.h"

/** Saves the settings of one effect (compressor, delay, EQ, reverb) or of
    the amplifier rack as a preset file of that kind. */
class FXPresetSaveDialog : public PresetSaveDialog
{
public:
    FXPresetSaveDialog (juce::ChangeListener* listener, KNGParameterList* list, PresetType kind);

    /** The category written: the selected one, the first when none is. */
    juce::String categoryToWrite() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool savePreset (const juce::String& path) override;
};

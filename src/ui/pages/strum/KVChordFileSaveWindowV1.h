#pragma once

#include "ui/pages/settings/PresetSaveDialog.h"

#include <memory>

class KVPresetManager;

/** Saves the 24 chord slots as a chord-bank file with a name, author,
    category and key. The bank's record takes the new header and its saved
    mark only once the file was written; then the dialog ends with 1. Closing
    it ends with 0. */
class KVChordFileSaveWindowV1 : public PresetSaveDialog
{
public:
    KVChordFileSaveWindowV1 (KNGParameterList& list, KVPresetManager& manager);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool savePreset (const juce::String& path) override;

    std::unique_ptr<KVSimpleComboBox> keyBox;
};

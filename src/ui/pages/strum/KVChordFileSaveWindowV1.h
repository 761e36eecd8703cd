#pragma once

#include "ui/pages/strum/KVLibrarySaveDialog.h"

/** Saves the 24 chord slots as a chord-bank file with a name, author, category and key. */
class KVChordFileSaveWindowV1 : public KVLibrarySaveDialog
{
public:
    KVChordFileSaveWindowV1 (KNGParameterList& list, KVPresetManager& manager);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ComboBox keyBox;

protected:
    bool savePreset (const juce::String& path) override;
};

#pragma once

#include "ui/pages/settings/PresetSaveDialog.h"

#include <memory>

class KVRiff;
class KVPresetManager;

/** Saves the edited riff as a riff file with its header: name, author,
    category, tempo, time signature, quantize, key, type and chord. The riff
    takes the new header and its saved mark only once the file was written;
    then the dialog ends with 1. Closing it ends with 0. */
class KVRiffSaveWindowV1 : public PresetSaveDialog
{
public:
    /** tempo: what the BPM field starts with (the host tempo while the page is synced). */
    KVRiffSaveWindowV1 (KNGParameterList& list, KVPresetManager& manager, KVRiff& riff, int timeSignature,
                        int quantize, int tempo);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool savePreset (const juce::String& path) override;

    std::unique_ptr<FXLabel> tempoField, chordField;
    std::unique_ptr<KVSimpleComboBox> signatureBox, quantizeBox, keyBox, typeBox;

protected:
    /** A tempo outside 1 to 300 is refused before anything is written. */
    juce::String fieldProblem() const override;

private:
    KVRiff& riff;
};

#pragma once

#include "ui/pages/settings/PresetSaveDialog.h"

#include <memory>

class KVPresetManager;

/** Saves a strum-pattern slot as a pattern file with a name, author,
    category, tempo, time signature and quantize. The slot takes the new
    header and its saved mark only once the file was written (the sequencer's
    own signature and quantize stay); then the dialog ends with 1. Closing it
    ends with 0. */
class KVSEQPatternSaveWindowV1 : public PresetSaveDialog
{
public:
    /** bpm, timeSignature and quantize: what the page passes (host tempo while synced). */
    KVSEQPatternSaveWindowV1 (KNGParameterList& list, KVPresetManager& manager, int slot, int bpm,
                              int timeSignature, int quantize);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool savePreset (const juce::String& path) override;

    std::unique_ptr<FXLabel> bpmField;
    std::unique_ptr<KVSimpleComboBox> signatureBox, quantizeBox;

protected:
    /** A tempo outside 1 to 300 is refused before anything is written. */
    juce::String fieldProblem() const override;

private:
    int slot;
};

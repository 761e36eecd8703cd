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
    static constexpr int minBpm = 1;
    static constexpr int maxBpm = 300;
    static constexpr const char* bpmProblemText = "BPM must be a number from 1 to 300.";

    /** tempo: what the BPM field starts with (the host tempo while the page is synced). */
    KVRiffSaveWindowV1 (KNGParameterList& list, KVPresetManager& manager, KVRiff& riff, int timeSignature,
                        int quantize, int tempo);
    ~KVRiffSaveWindowV1() override;

    /** The tempo a field's text names: its leading number, 0 without one. */
    static int bpmFromText (const juce::String& text);

    /** Puts the dialog on the desktop, on top and centred on the main
        display, modal with its completion. */
    void presentModally (juce::ModalComponentManager::Callback* done);
    /** The dialog's end: 1 saved, 0 closed. */
    void finish (int result);
    int getResult() const { return result; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    bool savePreset (const juce::String& path) override;

    std::unique_ptr<FXLabel> tempoField, chordField;
    std::unique_ptr<KVSimpleComboBox> signatureBox, quantizeBox, keyBox, typeBox;

private:
    KVRiff& riff;
    int result = 0;
};

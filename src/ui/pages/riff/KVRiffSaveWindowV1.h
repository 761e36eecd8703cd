#pragma once

#include "ui/pages/strum/KVLibrarySaveDialog.h"

class KVRiff;

/** Saves the edited riff as a riff file with its header: name, author,
    category, tempo, time signature, quantize, key, type and chord. The riff
    takes the new header and its saved mark only once the file was written. */
class KVRiffSaveWindowV1 : public KVLibrarySaveDialog
{
public:
    static constexpr int minBpm = 1;
    static constexpr int maxBpm = 300;

    /** tempo: what the BPM field starts with (the host tempo while the page is synced). */
    KVRiffSaveWindowV1 (KNGParameterList& list, KVPresetManager& manager, KVRiff& riff, int timeSignature,
                        int quantize, int tempo);

    /** The tempo a field's text names: its leading number, 0 without one. */
    static int bpmFromText (const juce::String& text);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextEditor tempoField, chordField;
    juce::ComboBox signatureBox, quantizeBox, keyBox, typeBox;

protected:
    bool savePreset (const juce::String& path) override;
    juce::String fieldProblem() const override;

private:
    KVRiff& riff;
};

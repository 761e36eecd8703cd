#pragma once

#include "ui/pages/strum/KVLibrarySaveDialog.h"

/** Saves the current strum-pattern slot as a pattern file with a name,
    author, category, tempo, time signature and quantize. */
class KVSEQPatternSaveWindowV1 : public KVLibrarySaveDialog
{
public:
    static constexpr int minBpm = 1;
    static constexpr int maxBpm = 300;

    /** bpm, timeSignature and quantize: what the page passes (host tempo while synced). */
    KVSEQPatternSaveWindowV1 (KNGParameterList& list, KVPresetManager& manager, int slot, int bpm,
                              int timeSignature, int quantize);

    /** The tempo a field's text names: its leading number, 0 without one. */
    static int bpmFromText (const juce::String& text);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextEditor bpmField;
    juce::ComboBox signatureBox, quantizeBox;

protected:
    bool savePreset (const juce::String& path) override;
    juce::String fieldProblem() const override;

private:
    int slot;
};

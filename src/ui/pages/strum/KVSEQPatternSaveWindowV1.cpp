#include "ui/pages/strum/KVSEQPatternSaveWindowV1.h"

#include "params/LocalParameters.h"
#include "presets/KVPatternFile.h"
#include "shared/KVSharedTables.h"
#include "ui/pages/strum/KVLibraryPage.h"

KVSEQPatternSaveWindowV1::KVSEQPatternSaveWindowV1 (KNGParameterList& l, KVPresetManager& m, int s, int bpm,
                                                    int timeSignature, int quantize)
    : KVLibrarySaveDialog (l, m, KVPatternFile::extension), slot (juce::jlimit (0, 7, s))
{
    const auto& pattern = list.strumPatterns[(size_t) slot];
    nameField.setText (pattern.name.removeCharacters ("*"), false);
    if (pattern.folder.isNotEmpty())
        folder = pattern.folder;
    categoryBox.setSelectedId (juce::jlimit (0, numCategories - 1, (int) pattern.category) + 1,
                               juce::dontSendNotification);
    bpmField.setText (juce::String (bpm), false);
    for (int i = 0; i < numTimeSignatures; ++i)
        signatureBox.addItem (TIME_SIGNATURES[i], i + 1);
    signatureBox.setSelectedId (juce::jlimit (0, numTimeSignatures - 1, timeSignature) + 1,
                                juce::dontSendNotification);
    for (int i = 0; i < numQuantizes; ++i)
        quantizeBox.addItem (QUANTIZES[i], i + 1);
    quantizeBox.setSelectedId (juce::jlimit (0, numQuantizes - 1, quantize) + 1, juce::dontSendNotification);
    for (juce::Component* c : { (juce::Component*) &bpmField, (juce::Component*) &signatureBox,
                                (juce::Component*) &quantizeBox })
        addAndMakeVisible (c);
    useDialogTextColour (bpmField);
    setSize (520, 336);
}

int KVSEQPatternSaveWindowV1::bpmFromText (const juce::String& text)
{
    return text.trimStart().getIntValue();
}

juce::String KVSEQPatternSaveWindowV1::fieldProblem() const
{
    // A tempo of 0 would stop the pattern (and divide the host's tempo by zero).
    const int bpm = bpmFromText (bpmField.getText());
    if (bpm < minBpm || bpm > maxBpm)
        return "BPM must be a number from 1 to 300.";
    return {};
}

bool KVSEQPatternSaveWindowV1::savePreset (const juce::String& path)
{
    const juce::File file (path);
    auto data = list.getStrumPattern (slot);
    data.folder = file.getParentDirectory().getFullPathName();
    data.name = file.getFileNameWithoutExtension();
    data.author = authorField.getText();
    data.category = juce::jmax (0, categoryBox.getSelectedItemIndex());
    data.timeSignature = juce::jmax (0, signatureBox.getSelectedItemIndex());
    data.quantize = juce::jmax (0, quantizeBox.getSelectedItemIndex());
    data.bpm = bpmFromText (bpmField.getText());
    if (! KVPatternFile::save (data))
        return false;   // the slot keeps its name, settings and unsaved mark

    // Only the slot takes the saved signature and quantize; the sequencer's own stay.
    auto& target = list.strumPatterns[(size_t) slot];
    target.folder = data.folder;
    target.name = data.name;
    target.author = data.author;
    target.category = data.category;
    target.timeSignature = data.timeSignature;
    target.quantize = data.quantize;
    target.bpm = data.bpm;
    target.saved = true;
    KVLibraryPage::announceSaved (manager, path);
    return true;
}

void KVSEQPatternSaveWindowV1::paint (juce::Graphics& g)
{
    KVLibrarySaveDialog::paint (g);
    caption (g, "BPM", bpmField.getBounds(), 342, 80);
    caption (g, "Signature", signatureBox.getBounds(), 41, 80);
    caption (g, "Quantize", quantizeBox.getBounds(), 301, 80);
}

void KVSEQPatternSaveWindowV1::resized()
{
    KVLibrarySaveDialog::resized();
    bpmField.setBounds (422, 216, 60, 26);
    signatureBox.setBounds (122, 252, 100, 26);
    quantizeBox.setBounds (382, 252, 100, 26);
}

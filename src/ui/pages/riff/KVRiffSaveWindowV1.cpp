#include "ui/pages/riff/KVRiffSaveWindowV1.h"

#include "generators/KVRiff.h"
#include "params/LocalParameters.h"
#include "presets/KVRiffFile.h"
#include "shared/KVSharedTables.h"
#include "ui/pages/strum/KVLibraryPage.h"

namespace
{
void fill (juce::ComboBox& box, const juce::StringArray& items, int index)
{
    for (int i = 0; i < items.size(); ++i)
        box.addItem (items[i], i + 1);
    if (juce::isPositiveAndBelow (index, items.size()))
        box.setSelectedId (index + 1, juce::dontSendNotification);
}

template <size_t N>
juce::StringArray toArray (const juce::String (&items)[N])
{
    return juce::StringArray (items, (int) N);
}
} // namespace

KVRiffSaveWindowV1::KVRiffSaveWindowV1 (KNGParameterList& l, KVPresetManager& m, KVRiff& r, int timeSignature,
                                        int quantize, int tempo)
    : KVLibrarySaveDialog (l, m, KVRiffFile::extension), riff (r)
{
    // An edited riff proposes its own name without the unsaved mark.
    if (! nameField.getText().equalsIgnoreCase (riff.name))
        nameField.setText (riff.name.removeCharacters ("*"), false);
    if (riff.folder.isNotEmpty())
        folder = riff.folder;
    categoryBox.setSelectedId (juce::jlimit (0, numCategories - 1, (int) riff.category) + 1, juce::dontSendNotification);
    fill (keyBox, NOTE_NAMES, riff.key);
    juce::StringArray types;
    for (const auto& t : KVRiff::typeNames_)
        types.add (t);
    fill (typeBox, types, riff.type);
    fill (signatureBox, toArray (TIME_SIGNATURES), timeSignature);
    fill (quantizeBox, toArray (QUANTIZES), quantize);
    tempoField.setText (juce::String (tempo), false);
    chordField.setText (riff.chord, false);
    for (juce::Component* c : { (juce::Component*) &tempoField, (juce::Component*) &chordField,
                                (juce::Component*) &signatureBox, (juce::Component*) &quantizeBox,
                                (juce::Component*) &keyBox, (juce::Component*) &typeBox })
        addAndMakeVisible (c);
    for (auto* field : { &tempoField, &chordField })
        useDialogTextColour (*field);
    setSize (520, 406);
}

int KVRiffSaveWindowV1::bpmFromText (const juce::String& text)
{
    return text.trimStart().getIntValue();
}

juce::String KVRiffSaveWindowV1::fieldProblem() const
{
    // A riff tempo of 0 would divide the host's tempo by zero when the riff plays unsynced.
    const int bpm = bpmFromText (tempoField.getText());
    if (bpm < minBpm || bpm > maxBpm)
        return "BPM must be a number from 1 to 300.";
    return {};
}

bool KVRiffSaveWindowV1::savePreset (const juce::String& path)
{
    const juce::String folderPart = path.upToLastOccurrenceOf ("/", false, false);
    juce::String namePart = path.fromLastOccurrenceOf ("/", false, false);
    if (namePart.containsChar ('.'))
        namePart = namePart.upToLastOccurrenceOf (".", false, false);

    auto data = list.getRiffData();
    data.folder = folderPart;
    data.name = namePart;
    data.author = authorField.getText();
    data.category = juce::jmax (0, categoryBox.getSelectedItemIndex());
    data.key = keyBox.getSelectedItemIndex();
    data.timeSignature = juce::jmax (0, signatureBox.getSelectedItemIndex());
    data.quantize = juce::jmax (0, quantizeBox.getSelectedItemIndex());
    data.tempo = bpmFromText (tempoField.getText());
    data.type = juce::jmax (0, typeBox.getSelectedItemIndex());
    data.chord = chordField.getText();
    if (! KVRiffFile::save (data))
        return false;   // the riff keeps its header and its unsaved mark

    riff.folder = data.folder;
    riff.name = data.name;
    riff.author = data.author;
    riff.category = data.category;
    riff.key = data.key;
    riff.timeSignature = data.timeSignature;
    riff.quantize = data.quantize;
    riff.tempo = data.tempo;
    riff.type = data.type;
    riff.chord = data.chord;
    riff.setSaveState (true);
    list.riffPath = riff.folder;
    KVLibraryPage::announceSaved (manager, path);
    return true;
}

void KVRiffSaveWindowV1::paint (juce::Graphics& g)
{
    KVLibrarySaveDialog::paint (g);
    caption (g, "BPM", tempoField.getBounds(), 342, 80);
    caption (g, "Signature", signatureBox.getBounds(), 41, 80);
    caption (g, "Quantize", quantizeBox.getBounds(), 301, 80);
    caption (g, "Key", keyBox.getBounds(), 41, 80);
    caption (g, "Type", typeBox.getBounds(), 301, 80);
    caption (g, "Chord", chordField.getBounds(), 41, 80);
}

void KVRiffSaveWindowV1::resized()
{
    KVLibrarySaveDialog::resized();
    tempoField.setBounds (422, 216, 60, 26);
    signatureBox.setBounds (122, 252, 100, 26);
    quantizeBox.setBounds (382, 252, 100, 26);
    keyBox.setBounds (122, 288, 100, 26);
    typeBox.setBounds (382, 288, 100, 26);
    chordField.setBounds (122, 324, 360, 26);
}

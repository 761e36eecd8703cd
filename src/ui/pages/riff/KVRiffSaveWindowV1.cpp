/*
 * Fills a save dialog from the riff and from the time signature, quantize and tempo the caller
 * passes in, and turns the fields back into a riff header on saving. The name, author and category
 * fields come from the base class, and six more are added here. savePreset works in two stages: it
 * puts the header on a local copy of the riff data and writes that, then carries the same values
 * over to the live riff.
 */
#include "ui/pages/riff/KVRiffSaveWindowV1.h"

#include "generators/KVRiff.h"
#include "params/LocalParameters.h"
#include "plugin/KVLocalisedStrings.h"
#include "presets/KVPresetManager.h"
#include "presets/KVRiffFile.h"
#include "shared/KVSharedTables.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPictures.h"

KVRiffSaveWindowV1::KVRiffSaveWindowV1 (KNGParameterList& l, KVPresetManager&, KVRiff& r, int timeSignature,
                                        int quantize, int tempo)
    : PresetSaveDialog (nullptr, &l, riffPreset), riff (r)
{
    showIcon ("presetIconRiff");

    // An edited riff proposes its own name without the unsaved mark.
    if (! nameField->getText().equalsIgnoreCase (riff.name))
        nameField->setText (riff.name.removeCharacters ("*"), juce::dontSendNotification);
    if (riff.folder.isNotEmpty())
        folder = riff.folder;
    // Combo box ids start at 1 because 0 means no selection, so category 2 selects id 3. The clamp
    // turns a category outside the table into the first or last one.
    categoryBox->setSelectedId (juce::jlimit (0, numCategories - 1, (int) riff.category) + 1, juce::dontSendNotification);

    juce::StringArray types;
    for (const auto& t : KVRiff::typeNames_)
        types.add (t);
    // The boxes list their tables in order and savePreset stores the chosen position, so
    // reordering a table changes what a stored number means.
    keyBox = makeChoiceBox (NOTE_NAMES, riff.key);
    typeBox = makeChoiceBox (types, riff.type);
    signatureBox = makeChoiceBox (juce::StringArray (TIME_SIGNATURES, numTimeSignatures), timeSignature);
    quantizeBox = makeChoiceBox (juce::StringArray (QUANTIZES, numQuantizes), quantize);
    tempoField = makeField ("whiteField60", juce::String (tempo));
    chordField = makeField ("whiteField360", riff.chord);
    setSize (520, 406);
}

juce::String KVRiffSaveWindowV1::fieldProblem() const
{
    return bpmProblem (tempoField->getText());
}

bool KVRiffSaveWindowV1::savePreset (const juce::String& path)
{
    if (paramList == nullptr)
        return false;
    // "Blues/Slow/Solo.v2.riff" gives the folder "Blues/Slow" and the name "Solo.v2", since only
    // the part after the last dot is cut.
    const juce::String folderPart = path.upToLastOccurrenceOf ("/", false, false);
    juce::String namePart = path.fromLastOccurrenceOf ("/", false, false);
    if (namePart.containsChar ('.'))
        namePart = namePart.upToLastOccurrenceOf (".", false, false);

    // The header goes into this local copy first, so the early return below has nothing to undo in
    // riff.
    auto data = paramList->getRiffData();
    data.folder = folderPart;
    data.name = namePart;
    data.author = authorField->getText();
    // With nothing selected the index is -1. Category, signature, quantize and type then become 0,
    // while the key is stored as it comes.
    data.category = juce::jmax (0, categoryBox->getSelectedItemIndex());
    data.key = keyBox->getSelectedItemIndex();
    data.timeSignature = juce::jmax (0, signatureBox->getSelectedItemIndex());
    data.quantize = juce::jmax (0, quantizeBox->getSelectedItemIndex());
    data.tempo = bpmFromText (tempoField->getText());
    data.type = juce::jmax (0, typeBox->getSelectedItemIndex());
    data.chord = chordField->getText();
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
    paramList->riffPath = riff.folder;
    recordSaved (path);
    return true;
}

void KVRiffSaveWindowV1::paint (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    paintCommonFace (g);
    // The two numbers add up to where the field begins, or one pixel before it: 342 + 80 = 422 for
    // the tempo, 41 + 80 = 121 beside boxes at 122. Change them together with resized().
    paintCaption (g, "BPM", *tempoField, 342, 80);
    paintCaption (g, "Signature", *signatureBox, 41, 80);
    paintCaption (g, "Quantize", *quantizeBox, 301, 80);
    paintCaption (g, "Key", *keyBox, 41, 80);
    paintCaption (g, "Type", *typeBox, 301, 80);
    paintCaption (g, "Chord", *chordField, 41, 80);
}

void KVRiffSaveWindowV1::resized()
{
    // This has to run first, because each row below takes its height from categoryBox. With that
    // box at y 200 the rows land at 236, 272 and 308.
    layOutCommon();
    tempoField->setBounds (422, categoryBox->getY(), 60, 26);
    signatureBox->setBounds (122, categoryBox->getY() + 36, 100, 26);
    quantizeBox->setBounds (382, signatureBox->getY(), 100, 26);
    keyBox->setBounds (122, signatureBox->getY() + 36, 100, 26);
    typeBox->setBounds (382, keyBox->getY(), 100, 26);
    chordField->setBounds (122, typeBox->getY() + 36, 360, 26);
}

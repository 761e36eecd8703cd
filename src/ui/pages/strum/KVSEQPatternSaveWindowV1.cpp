/*
 * Saves one strum-pattern slot through the common save dialog. The constructor fills the fields
 * from the slot, savePreset() puts the entered values into a copy of the pattern and writes that,
 * and the slot takes the new header only after the write succeeded. The slot index is clamped to
 * 0..7 once, on construction, and used unchecked from then on.
 */
#include "ui/pages/strum/KVSEQPatternSaveWindowV1.h"

#include "params/LocalParameters.h"
#include "presets/KVPatternFile.h"
#include "presets/KVPresetManager.h"
#include "shared/KVSharedTables.h"

KVSEQPatternSaveWindowV1::KVSEQPatternSaveWindowV1 (KNGParameterList& l, KVPresetManager&, int s, int bpm,
                                                    int timeSignature, int quantize)
    : PresetSaveDialog (nullptr, &l, strumPatternPreset), slot (juce::jlimit (0, 7, s))
{
    showIcon ("presetIconPattern");
    const auto& pattern = l.strumPatterns[(size_t) slot];
    // An unsaved slot proposes its own name without the unsaved mark, and its own folder.
    if (! nameField->getText().equalsIgnoreCase (pattern.name))
        nameField->setText (pattern.name.removeCharacters ("*"), juce::dontSendNotification);
    if (pattern.folder.isNotEmpty())
        folder = pattern.folder;
    // The stored category is an index and the box wants an id, one higher: category 2 selects id
    // 3. Clamping keeps an unknown category on an existing item.
    categoryBox->setSelectedId (juce::jlimit (0, numCategories - 1, (int) pattern.category) + 1,
                                juce::dontSendNotification);
    // The tempo is shown as passed, without clamping; fieldProblem() judges the text.
    bpmField = makeField ("whiteField60", juce::String (bpm));
    signatureBox = makeChoiceBox (juce::StringArray (TIME_SIGNATURES, numTimeSignatures),
                                  juce::jlimit (0, numTimeSignatures - 1, timeSignature));
    quantizeBox = makeChoiceBox (juce::StringArray (QUANTIZES, numQuantizes), juce::jlimit (0, numQuantizes - 1, quantize));
    // Setting the size runs resized(), which uses the three fields made above, so this has to stay
    // after them.
    setSize (520, 336);
}

juce::String KVSEQPatternSaveWindowV1::fieldProblem() const
{
    // A tempo of 0 would stop the pattern (and divide the host's tempo by zero).
    return bpmProblem (bpmField->getText());
}

bool KVSEQPatternSaveWindowV1::savePreset (const juce::String& path)
{
    if (paramList == nullptr)
        return false;
    const auto [patternFolder, patternName] = splitChosenFile (path);
    auto data = paramList->getStrumPattern (slot);
    data.folder = patternFolder;
    data.name = patternName;
    data.author = authorField->getText();
    // The index is -1 while nothing is selected, which jmax turns into the first entry; the two
    // boxes below work the same way.
    data.category = juce::jmax (0, categoryBox->getSelectedItemIndex());
    data.timeSignature = juce::jmax (0, signatureBox->getSelectedItemIndex());
    data.quantize = juce::jmax (0, quantizeBox->getSelectedItemIndex());
    data.bpm = bpmFromText (bpmField->getText());
    if (! KVPatternFile::save (data))
        return false;   // the slot keeps its name, settings and unsaved mark

    // Only the slot takes the saved signature and quantize; the sequencer's own stay.
    auto& target = paramList->strumPatterns[(size_t) slot];
    // Just header fields are copied back; the notes in the slot are not touched.
    target.folder = data.folder;
    target.name = data.name;
    target.author = data.author;
    target.category = data.category;
    target.timeSignature = data.timeSignature;
    target.quantize = data.quantize;
    target.bpm = data.bpm;
    target.saved = true;
    recordSaved (path);
    return true;
}

void KVSEQPatternSaveWindowV1::paint (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    paintCommonFace (g);
    // Each caption ends where its field begins: 342 + 80 is the tempo field's left edge at 422.
    paintCaption (g, "BPM", *bpmField, 342, 80);
    paintCaption (g, "Signature", *signatureBox, 41, 80);
    paintCaption (g, "Quantize", *quantizeBox, 301, 80);
}

void KVSEQPatternSaveWindowV1::resized()
{
    // The common layout comes first because the rows below are placed from the category box. The
    // second row lies 36 pixels lower, a 26 pixel field and a gap of 10.
    layOutCommon();
    bpmField->setBounds (422, categoryBox->getY(), 60, 26);
    signatureBox->setBounds (122, categoryBox->getY() + 36, 100, 26);
    quantizeBox->setBounds (382, signatureBox->getY(), 100, 26);
}

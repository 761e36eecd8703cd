/*
 * Fills a save dialog from the current chord bank's record and writes the bank out under the
 * chosen name. The constructor seeds name, folder, category and key; savePreset gathers the fields
 * again, saves, and only then updates the shared record that the next dialog starts from.
 */
#include "ui/pages/strum/KVChordFileSaveWindowV1.h"

#include "params/LocalParameters.h"
#include "presets/KVChordBankFile.h"
#include "presets/KVPresetManager.h"
#include "shared/KVSharedTables.h"

KVChordFileSaveWindowV1::KVChordFileSaveWindowV1 (KNGParameterList& l, KVPresetManager&)
    : PresetSaveDialog (nullptr, &l, chordBankPreset)
{
    showIcon ("presetIconChords");
    const auto& bank = l.currentChordFile;
    // An unsaved bank proposes its own name without the unsaved mark, and its own folder.
    if (! nameField->getText().equalsIgnoreCase (bank.name))
        nameField->setText (bank.name.removeCharacters ("*"), juce::dontSendNotification);
    if (bank.folder.isNotEmpty())
        folder = bank.folder;
    // JUCE combo ids start at 1, since 0 means nothing selected: category 3 selects id 4, and an
    // out-of-range index is clamped first.
    categoryBox->setSelectedId (juce::jlimit (0, numCategories - 1, (int) bank.categoryIndex) + 1,
                                juce::dontSendNotification);
    keyBox = makeChoiceBox (NOTE_NAMES, juce::jlimit (0, 11, (int) bank.key));
    setSize (520, 306);
}

bool KVChordFileSaveWindowV1::savePreset (const juce::String& path)
{
    if (paramList == nullptr)
        return false;
    const auto [bankFolder, bankName] = splitChosenFile (path);
    // The header fields go into a local copy, so a failed write leaves the record untouched.
    auto bank = paramList->getChordBank();
    bank.folder = bankFolder;
    bank.name = bankName;
    bank.author = authorField->getText();
    // With nothing selected the index is -1, which is stored as 0 here and for the key.
    bank.category = juce::jmax (0, categoryBox->getSelectedItemIndex());
    bank.key = juce::jmax (0, keyBox->getSelectedItemIndex());
    if (! KVChordBankFile::save (bank))
        return false;   // the bank keeps the record of the file it matches and its unsaved mark

    // Taken by reference: the assignments below change the parameter list's own record.
    auto& record = paramList->currentChordFile;
    record.folder = bank.folder;
    record.name = bank.name;
    record.author = bank.author;
    record.categoryIndex = bank.category;
    record.key = bank.key;
    record.unmodified = true;
    paramList->chordPath = bank.folder;
    recordSaved (path);
    return true;
}

void KVChordFileSaveWindowV1::paint (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    paintCommonFace (g);
    paintCaption (g, "Key", *keyBox, 342, 80);
}

void KVChordFileSaveWindowV1::resized()
{
    layOutCommon();
    keyBox->setBounds (382, categoryBox->getY(), 100, 26);
}

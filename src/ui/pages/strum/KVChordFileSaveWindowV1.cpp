#include "ui/pages/strum/KVChordFileSaveWindowV1.h"

#include "params/LocalParameters.h"
#include "presets/KVChordBankFile.h"
#include "shared/KVSharedTables.h"
#include "ui/pages/strum/KVLibraryPage.h"

KVChordFileSaveWindowV1::KVChordFileSaveWindowV1 (KNGParameterList& l, KVPresetManager& m)
    : KVLibrarySaveDialog (l, m, KVChordBankFile::extension)
{
    const auto& bank = list.currentChordFile;
    nameField.setText (bank.name.removeCharacters ("*"), false);
    if (bank.folder.isNotEmpty())
        folder = bank.folder;
    categoryBox.setSelectedId (juce::jlimit (0, numCategories - 1, (int) bank.categoryIndex) + 1,
                               juce::dontSendNotification);
    for (int i = 0; i < NOTE_NAMES.size(); ++i)
        keyBox.addItem (NOTE_NAMES[i], i + 1);
    keyBox.setSelectedId (juce::jlimit (0, 11, (int) bank.key) + 1, juce::dontSendNotification);
    addAndMakeVisible (keyBox);
    setSize (520, 306);
}

bool KVChordFileSaveWindowV1::savePreset (const juce::String& path)
{
    const juce::File file (path);
    auto bank = list.getChordBank();
    bank.folder = file.getParentDirectory().getFullPathName();
    bank.name = file.getFileNameWithoutExtension();
    bank.author = authorField.getText();
    bank.category = juce::jmax (0, categoryBox.getSelectedItemIndex());
    bank.key = juce::jmax (0, keyBox.getSelectedItemIndex());
    if (! KVChordBankFile::save (bank))
        return false;   // the bank keeps the record of the file it matches

    auto& record = list.currentChordFile;
    record.folder = bank.folder;
    record.name = bank.name;
    record.author = bank.author;
    record.categoryIndex = bank.category;
    record.key = bank.key;
    record.unmodified = true;
    list.chordPath = bank.folder;
    KVLibraryPage::announceSaved (manager, path);
    return true;
}

void KVChordFileSaveWindowV1::paint (juce::Graphics& g)
{
    KVLibrarySaveDialog::paint (g);
    caption (g, "Key", keyBox.getBounds(), 342, 80);
}

void KVChordFileSaveWindowV1::resized()
{
    KVLibrarySaveDialog::resized();
    keyBox.setBounds (382, 216, 100, 26);
}

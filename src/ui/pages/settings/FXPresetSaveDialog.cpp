/*
 * Turns the current effect or amplifier settings into a preset document, tagged with the author
 * and category from the dialog, and passes it to writePreset.
 */
#include "ui/pages/settings/FXPresetSaveDialog.h"

#include "params/KNGStateAccess.h"
#include "params/LocalParameters.h"
#include "presets/KVFxPresetFile.h"
#include "presets/KVPresetManager.h"
#include "shared/KVSharedTables.h"
#include "ui/foundation/KVPictures.h"

FXPresetSaveDialog::FXPresetSaveDialog (juce::ChangeListener* listener, KNGParameterList* list, PresetType presetKind)
    : PresetSaveDialog (listener, list, presetKind)
{
    showIcon ("presetIconEffects");
    setSize (520, 316);
}

juce::String FXPresetSaveDialog::categoryToWrite() const
{
    // With nothing selected the index is -1, which the limit turns into 0, the first category; an
    // index above 12 becomes 12.
    return CATEGORIES[juce::jlimit (0, 12, categoryBox->getSelectedItemIndex())];
}

void FXPresetSaveDialog::paint (juce::Graphics& g)
{
    WhiteComponent::paint (g);
    paintCommonFace (g);
}

void FXPresetSaveDialog::resized()
{
    layOutCommon();
}

bool FXPresetSaveDialog::savePreset (const juce::String& path)
{
    // Both pointers may be null, and the save then fails before anything is built.
    if (paramList == nullptr || manager == nullptr)
        return false;
    auto& access = paramList->getStateAccess();
    const auto author = authorField->getText();
    auto document = kind == ampPreset ? KVFxPresetFile::createAmpPreset (access, author, categoryToWrite())
                                      : KVFxPresetFile::createEffectPreset (kind, access, author, categoryToWrite());
    // A null document ends the save here, before it is dereferenced for writing.
    if (document == nullptr)
        return false;

    return writePreset (*document, path);
}

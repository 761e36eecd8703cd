/*
 * Takes the shown folder name from a slash-separated path: "Bass/Slap" gives "Slap", "Bass" stays
 * "Bass".
 */
#include "ui/pages/settings/PresetTreeItemBase.h"

PresetTreeItemBase::PresetTreeItemBase (const juce::String& path, bool subFolders)
    : folderName (path.fromLastOccurrenceOf ("/", false, false)), folderPath (path), hasSubFolders (subFolders)
{
}

PresetTreeItemBase::~PresetTreeItemBase() = default;

/*
 * Puts a RiffPresetContent page into the library window; the unchecked cast in getPage relies on
 * the page being of that type.
 */
#include "ui/pages/riff/KVRiffLoadWindowV1.h"

#include "ui/pages/riff/RiffPresetContent.h"

KVRiffLoadWindowV1::KVRiffLoadWindowV1 (KNGParameterList& list, KVPresetManager& manager, bool onTop)
    : PresetLibraryWindow (manager, onTop)
{
    showPage (std::make_unique<RiffPresetContent> (this, list, manager));
}

RiffPresetContent& KVRiffLoadWindowV1::getPage()
{
    return static_cast<RiffPresetContent&> (page());
}

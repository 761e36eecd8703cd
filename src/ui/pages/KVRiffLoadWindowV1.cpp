/*
 * Builds a library window whose content, handed over by unique pointer, is RiffPresetContent.
 */
#include "ui/pages/KVRiffLoadWindowV1.h"

#include "ui/pages/RiffPresetContent.h"

KVRiffLoadWindowV1::KVRiffLoadWindowV1 (KNGParameterList& list, KVPresetManager& manager, bool onTop)
    : KVLibraryWindow (std::make_unique<RiffPresetContent> (list, manager), onTop)
{
}

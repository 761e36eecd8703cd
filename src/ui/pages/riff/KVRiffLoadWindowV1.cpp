#include "ui/pages/riff/KVRiffLoadWindowV1.h"

#include "ui/pages/riff/RiffPresetContent.h"

KVRiffLoadWindowV1::KVRiffLoadWindowV1 (KNGParameterList& list, KVPresetManager& manager, bool onTop)
    : KVLibraryWindow (std::make_unique<RiffPresetContent> (list, manager), onTop)
{
}

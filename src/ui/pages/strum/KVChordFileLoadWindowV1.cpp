#include "ui/pages/strum/KVChordFileLoadWindowV1.h"

#include "ui/pages/strum/ChordPresetContent.h"

KVChordFileLoadWindowV1::KVChordFileLoadWindowV1 (KNGParameterList& list, KVPresetManager& manager, bool onTop)
    : KVLibraryWindow (std::make_unique<ChordPresetContent> (list, manager), onTop)
{
}

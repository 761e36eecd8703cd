#include "ui/pages/strum/KVSEQPatternLoadWindowV1.h"

#include "ui/pages/strum/PatternPresetContent.h"

KVSEQPatternLoadWindowV1::KVSEQPatternLoadWindowV1 (KNGParameterList& list, KVPresetManager& manager, bool onTop)
    : KVLibraryWindow (std::make_unique<PatternPresetContent> (list, manager), onTop)
{
}

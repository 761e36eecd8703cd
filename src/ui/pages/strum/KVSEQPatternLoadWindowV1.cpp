/*
 * Fills the library window base with a strum-pattern page.
 */
#include "ui/pages/strum/KVSEQPatternLoadWindowV1.h"

#include "ui/pages/strum/PatternPresetContent.h"

KVSEQPatternLoadWindowV1::KVSEQPatternLoadWindowV1 (KNGParameterList& list, KVPresetManager& manager, bool onTop)
    : PresetLibraryWindow (manager, onTop)
{
    showPage (std::make_unique<PatternPresetContent> (this, list, manager));
}

PatternPresetContent& KVSEQPatternLoadWindowV1::getPage()
{
    // The cast relies on the constructor's page still being the one shown.
    return static_cast<PatternPresetContent&> (page());
}

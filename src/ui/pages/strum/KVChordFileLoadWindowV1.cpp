/*
 * Installs the chord library page in the shared library window; getPage's unchecked cast relies on
 * the constructor having put exactly that page type there.
 */
#include "ui/pages/strum/KVChordFileLoadWindowV1.h"

#include "ui/pages/strum/ChordPresetContent.h"

KVChordFileLoadWindowV1::KVChordFileLoadWindowV1 (KNGParameterList& list, KVPresetManager& manager, bool onTop)
    : PresetLibraryWindow (manager, onTop)
{
    showPage (std::make_unique<ChordPresetContent> (this, list, manager));
}

ChordPresetContent& KVChordFileLoadWindowV1::getPage()
{
    return static_cast<ChordPresetContent&> (page());
}

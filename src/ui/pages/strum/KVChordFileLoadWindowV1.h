#pragma once

#include "ui/pages/settings/PresetLibraryWindow.h"

class KNGParameterList;
class KVPresetManager;
class ChordPresetContent;

/** The chord-bank library window: a white window around the chord library
    page. It stays on the desktop hidden between uses, keeping its size,
    filters and search, and sends a change message once a chosen chord bank
    was read into the chord slots. */
class KVChordFileLoadWindowV1 : public PresetLibraryWindow
{
public:
    KVChordFileLoadWindowV1 (KNGParameterList& list, KVPresetManager& manager, bool onTop);

    ChordPresetContent& getPage();
};

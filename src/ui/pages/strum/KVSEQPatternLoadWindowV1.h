#pragma once

#include "ui/pages/settings/PresetLibraryWindow.h"

class KNGParameterList;
class KVPresetManager;
class PatternPresetContent;

/** The strum-pattern library window: a white window around the pattern
    library page. It stays on the desktop hidden between uses, keeping its
    size, filters and search, and sends a change message once a chosen
    pattern was read into the current slot. */
class KVSEQPatternLoadWindowV1 : public PresetLibraryWindow
{
public:
    KVSEQPatternLoadWindowV1 (KNGParameterList& list, KVPresetManager& manager, bool onTop);

    PatternPresetContent& getPage();
};

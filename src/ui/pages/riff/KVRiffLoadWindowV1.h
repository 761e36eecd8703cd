#pragma once

#include "ui/pages/settings/PresetLibraryWindow.h"

class KNGParameterList;
class KVPresetManager;
class RiffPresetContent;

/** The riff library window: a white window around the riff library page. It
    stays on the desktop hidden between uses, keeping its size, filters and
    search, and sends a change message once a chosen riff was read. */
class KVRiffLoadWindowV1 : public PresetLibraryWindow
{
public:
    KVRiffLoadWindowV1 (KNGParameterList& list, KVPresetManager& manager, bool onTop);

    RiffPresetContent& getPage();
};

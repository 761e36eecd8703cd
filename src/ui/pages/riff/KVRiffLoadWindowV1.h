#pragma once

#include "ui/pages/strum/KVLibraryWindow.h"

class KNGParameterList;
class KVPresetManager;

/** The riff library window; it sends a change message once a chosen riff was read. */
class KVRiffLoadWindowV1 : public KVLibraryWindow
{
public:
    KVRiffLoadWindowV1 (KNGParameterList& list, KVPresetManager& manager, bool onTop);
};

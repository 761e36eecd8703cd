#pragma once

#include "ui/pages/strum/KVLibraryWindow.h"

class KNGParameterList;
class KVPresetManager;

/** The strum-pattern library window. */
class KVSEQPatternLoadWindowV1 : public KVLibraryWindow
{
public:
    KVSEQPatternLoadWindowV1 (KNGParameterList& list, KVPresetManager& manager, bool onTop);
};

#pragma once

#include "ui/pages/strum/KVLibraryWindow.h"

class KNGParameterList;
class KVPresetManager;

/** The chord-bank library window. */
class KVChordFileLoadWindowV1 : public KVLibraryWindow
{
public:
    KVChordFileLoadWindowV1 (KNGParameterList& list, KVPresetManager& manager, bool onTop);
};

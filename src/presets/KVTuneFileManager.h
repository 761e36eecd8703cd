#pragma once

class KNGParameterList;
class KVInstrument;
class KVPresetManager;

/** The tuning-file library that serves the instrument's sample database: the
    parameter list's tuning manager of the selectable database whose name
    equals the instrument's (exactly, letter case included). Null when either
    is missing or the name is not a selectable database; callers must cope
    with that (the list owns the manager, never the caller). */
KVPresetManager* getTuneFileManager (KNGParameterList* list, KVInstrument* instrument);

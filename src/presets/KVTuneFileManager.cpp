/*
 * Finds the instrument's database name among the supported databases and uses its position there
 * as the index of the parameter list's tuning manager, so both must share one order.
 */
#include "presets/KVTuneFileManager.h"

#include "engine/KVInstrument.h"
#include "params/LocalParameters.h"
#include "plugin/LocalAppInfo.h"

KVPresetManager* getTuneFileManager (KNGParameterList* list, KVInstrument* instrument)
{
    if (list == nullptr || instrument == nullptr)
        return nullptr;
    auto& info = LocalAppInfo::getInstance();
    const std::string name = instrument->dbName;
    for (int i = 0; i < info.getNumSupportedDB(); ++i)
        if (name == info.getSupportedDBName (i))
            return list->getTuningManager (i);
    return nullptr;
}

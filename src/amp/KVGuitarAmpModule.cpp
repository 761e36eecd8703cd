/*
 * Ties the rack to its instrument for as long as the rack lives; processing and reset do nothing
 * here.
 */
#include "amp/KVGuitarAmpModule.h"
#include "engine/KVInstrument.h"

KVGuitarAmpModule::KVGuitarAmpModule (KVInstrument* inst, KVParameterList* list)
    : instrument (inst), parameterList (list)
{
    instrument->ampRack = this;
}

KVGuitarAmpModule::~KVGuitarAmpModule()
{
    // Another rack may have registered since, and its entry must stay.
    if (instrument->ampRack == this)
        instrument->ampRack = nullptr;
}

void KVGuitarAmpModule::process (int, float* const*)
{
}

void KVGuitarAmpModule::reset()
{
}

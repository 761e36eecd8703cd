/*
 * Owns the heads and both pedal boards, hands them to the base rack and enters the rack in the
 * product's parameter list.
 */
#include "amp/graph/KVGuitarAmpModule.h"
#include "amp/heads/KVGuitarAmpModels.h"
#include "params/LocalParameters.h"

KVGuitarAmpModule::KVGuitarAmpModule (KVInstrument* inst, KVParameterList* list)
    : KVAmpModule (inst), parameterList (list), models (std::make_unique<Models>())
{
    // A list of another type gives null here and the rack is not entered.
    if (auto* productList = dynamic_cast<KNGParameterList*> (parameterList))
        productList->ampRack = this;
    finishSetup (models->heads(), &models->pedalBoards[0], &models->pedalBoards[1]);
}

KVGuitarAmpModule::~KVGuitarAmpModule()
{
    if (auto* productList = dynamic_cast<KNGParameterList*> (parameterList))
        if (productList->ampRack == this)
            productList->ampRack = nullptr;
}

void KVGuitarAmpModule::reset()
{
    KVAmpModule::reset();
    for (auto& board : models->pedalBoards)
        board.settlePedals();
}

KVGuitarPedalModule& KVGuitarAmpModule::getPedalModule()
{
    // The base class holds boards by their general type; the index leads back to the concrete one.
    return models->pedalBoards[(size_t) getBoardIndex (&getPedalBoard())];
}

void KVGuitarAmpModule::copyBoardSettings (int from, int to)
{
    models->pedalBoards[(size_t) to].takeSettingsFrom (models->pedalBoards[(size_t) from]);
}

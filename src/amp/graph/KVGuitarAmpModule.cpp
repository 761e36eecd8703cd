#include "amp/graph/KVGuitarAmpModule.h"
#include "amp/heads/KVGuitarAmpModels.h"
#include "params/LocalParameters.h"

KVGuitarAmpModule::KVGuitarAmpModule (KVInstrument* inst, KVParameterList* list)
    : KVAmpModule (inst), parameterList (list), models (std::make_unique<Models>())
{
    if (auto* productList = dynamic_cast<KNGParameterList*> (parameterList))
        productList->ampRack = this;
    finishSetup (models->heads(), &models->pedalModule);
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
    models->pedalModule.settlePedals();
}

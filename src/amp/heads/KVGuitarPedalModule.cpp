#include "amp/heads/KVGuitarPedalModule.h"

#include <algorithm>

const juce::StringArray KVGuitarPedalModule::pedalTypeStrings_ { "delux", "champ", "ts808", "bossHm2" };

KVGuitarPedalModule::KVGuitarPedalModule()
    : pedalNodes (std::make_unique<SwitchableNodes> (std::vector<AmpProcessor*> { &deluxe, &champ, &ts808, &bossHm2 }))
{
    pedalNodes->setActiveNode (0);
    addSubProcessor (pedalNodes.get());
}

void KVGuitarPedalModule::setPedalType (int index)
{
    if (index == pedalType.load())
        return;
    const int clamped = std::clamp (index, 0, numPedals - 1);
    pedalType.store (clamped);
    if (pedalNodes->getActiveIndex() != clamped)
        pedalNodes->setActiveNode (clamped);
}

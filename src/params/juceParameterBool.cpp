/*
 * Forwards a host's on/off change to the bound parameter until detach() clears the pointer; the
 * destructor calls forgetHostAdaptor only while still attached.
 */
#include "params/juceParameterBool.h"
#include "params/KVParamBool.h"

// A default of exactly 0.5 starts as off, since only values above it count as on.
juceParameterBool::juceParameterBool (KVParamBool& p)
    : juce::AudioParameterBool (juce::ParameterID { juce::String (p.paramId), 1 }, p.shortName,
                                p.defaultValue > 0.5f),
      param (&p)
{
}

juceParameterBool::~juceParameterBool()
{
    if (auto* p = param.load())
        p->forgetHostAdaptor();
}

void juceParameterBool::valueChanged (bool newValue)
{
    // The dispatch reads anything above 0.5 as on; -1 is off.
    if (auto* p = param.load())
        p->receiveFromHost (newValue ? 1.0f : -1.0f);
}

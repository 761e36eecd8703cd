/*
 * Passes integer values set through JUCE on to a KVParamInt as floats, and stays silent once
 * detach() has cleared the pointer.
 */
#include "params/juceParameterInt.h"
#include "params/KVParamInt.h"

juceParameterInt::juceParameterInt (KVParamInt& p)
    : juce::AudioParameterInt (juce::ParameterID { juce::String (p.paramId), 1 }, p.shortName,
                               (int) p.minValue, (int) p.maxValue, (int) p.defaultValue),
      param (&p)
{
}

juceParameterInt::~juceParameterInt()
{
    // Null after detach(), so the destructor then notifies nothing.
    if (auto* p = param.load())
        p->forgetHostAdaptor();
}

void juceParameterInt::valueChanged (int newValue)
{
    if (auto* p = param.load())
        p->receiveFromHost ((float) newValue);
}

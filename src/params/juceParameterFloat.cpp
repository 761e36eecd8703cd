/*
 * Forwards host changes of a continuous value to the bound parameter until detach() clears the
 * pointer; the destructor calls forgetHostAdaptor only while still attached.
 */
#include "params/juceParameterFloat.h"
#include "params/KVParamFloat.h"

juceParameterFloat::juceParameterFloat (KVParamFloat& p)
    : juceParameterFloat (p, juce::NormalisableRange<float> (p.minValue, p.maxValue, 0.01f, 1.0f), {})
{
}

// Lets a subclass supply its own range and text conversion while sharing the forwarding and
// detaching.
juceParameterFloat::juceParameterFloat (KVParamFloat& p, juce::NormalisableRange<float> range,
                                        const juce::AudioParameterFloatAttributes& attributes)
    : juce::AudioParameterFloat (juce::ParameterID { juce::String (p.paramId), 1 }, p.shortName,
                                 range, p.defaultValue, attributes),
      param (&p)
{
}

juceParameterFloat::~juceParameterFloat()
{
    if (auto* p = param.load())
        p->forgetHostAdaptor();
}

void juceParameterFloat::valueChanged (float newValue)
{
    // One load serves both test and call, so a detach() in between cannot make p null.
    if (auto* p = param.load())
        p->receiveFromHost (newValue);
}

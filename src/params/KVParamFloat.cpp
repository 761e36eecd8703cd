#include "params/KVParamFloat.h"
#include "params/juceParameterFloat.h"

#include <limits>

KVParamFloat::KVParamFloat() : KVParamFloat (KVParamKind::Float, 0.0f)
{
}

KVParamFloat::KVParamFloat (KVParamKind k, float initialValue)
    : KVParam (k), storedValue (initialValue)
{
}

KVParamFloat::~KVParamFloat() = default;

void KVParamFloat::store (float value)
{
    if (hostAdaptor != nullptr && ! changeFromHost && hostAdaptor->get() != value)
        pushToHost (hostAdaptor->convertTo0to1 (value));
    storedValue.store (value / storageScale, std::memory_order_relaxed);
}

bool KVParamFloat::equalsStored (float hostValue) const
{
    return std::abs (hostValue - getValue()) <= std::numeric_limits<float>::epsilon();
}

std::unique_ptr<juce::RangedAudioParameter> KVParamFloat::createHostAdaptor()
{
    auto adaptor = std::make_unique<juceParameterFloat> (*this);
    hostAdaptor = adaptor.get();
    hostParameter = adaptor.get();
    return adaptor;
}

void KVParamFloat::detachHostAdaptor()
{
    if (auto* adaptor = dynamic_cast<juceParameterFloat*> (hostAdaptor))
        adaptor->detach();
    hostAdaptor = nullptr;
    KVParam::detachHostAdaptor();
}

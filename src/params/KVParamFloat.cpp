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
    if (hostAdaptor != nullptr && ! changeFromHost)
    {
        // The host keeps values on its own grid (steps of 0.01 for a linear
        // range): compare on that grid, or every off-grid value would be
        // pushed again each time it is set.
        const float normalised = hostAdaptor->convertTo0to1 (value);
        if (hostAdaptor->get() != hostAdaptor->convertFrom0to1 (normalised))
            pushToHost (normalised);
    }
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

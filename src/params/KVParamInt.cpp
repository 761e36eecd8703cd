/*
 * Keeps a whole number in one atomic and mirrors it to a host adaptor, truncating before it
 * compares or pushes.
 */
#include "params/KVParamInt.h"
#include "params/juceParameterInt.h"

KVParamInt::KVParamInt() : KVParam (KVParamKind::Int)
{
}

void KVParamInt::store (float newValue)
{
    const int whole = (int) newValue;
    // Compared as whole numbers: with the adaptor at 2, storing 2.7 pushes nothing, while 3.2
    // pushes 3 in normalised form.
    if (hostAdaptor != nullptr && ! changeFromHost && hostAdaptor->get() != whole)
        pushToHost (hostAdaptor->convertTo0to1 ((float) whole));
    value.store (whole, std::memory_order_relaxed);
}

bool KVParamInt::equalsStored (float hostValue) const
{
    // Truncates as store does, so 2.7 from the host counts as no change from 2.
    return (int) hostValue == getIntValue();
}

std::unique_ptr<juce::RangedAudioParameter> KVParamInt::createHostAdaptor()
{
    auto adaptor = std::make_unique<juceParameterInt> (*this);
    hostAdaptor = adaptor.get();
    hostParameter = adaptor.get();
    return adaptor;
}

void KVParamInt::detachHostAdaptor()
{
    if (auto* adaptor = dynamic_cast<juceParameterInt*> (hostAdaptor))
        adaptor->detach();
    hostAdaptor = nullptr;
    KVParam::detachHostAdaptor();
}

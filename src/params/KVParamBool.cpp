/*
 * Keeps a switch as one atomic flag and mirrors it to a host adaptor that this side points at but
 * does not own.
 */
#include "params/KVParamBool.h"
#include "params/juceParameterBool.h"

KVParamBool::KVParamBool() : KVParam (KVParamKind::Bool)
{
}

void KVParamBool::store (float newValue)
{
    const bool on = newValue > 0.5f;
    // Runs before the new state is stored; changeFromHost keeps a host change from being pushed
    // back, and the comparison skips a state the adaptor already has.
    if (hostAdaptor != nullptr && ! changeFromHost && hostAdaptor->get() != on)
        pushToHost (on ? 1.0f : 0.0f);
    value.store (on, std::memory_order_relaxed);
}

bool KVParamBool::equalsStored (float hostValue) const
{
    return (hostValue > 0.5f) == isOn();
}

std::unique_ptr<juce::RangedAudioParameter> KVParamBool::createHostAdaptor()
{
    auto adaptor = std::make_unique<juceParameterBool> (*this);
    hostAdaptor = adaptor.get();
    hostParameter = adaptor.get();
    return adaptor;
}

void KVParamBool::detachHostAdaptor()
{
    if (auto* adaptor = dynamic_cast<juceParameterBool*> (hostAdaptor))
        adaptor->detach();
    hostAdaptor = nullptr;
    KVParam::detachHostAdaptor();
}

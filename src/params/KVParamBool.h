#pragma once

#include "params/KVParam.h"

/** An on/off switch. Declared with -1..-1 or -1..1; any value above 0.5 is on,
    so -1 and 0 both mean off. */
class KVParamBool : public KVParam
{
public:
    KVParamBool();

    float getValue() const override { return isOn() ? 1.0f : 0.0f; }
    bool isOn() const { return value.load (std::memory_order_relaxed); }

    void store (float value) override;
    bool equalsStored (float hostValue) const override;
    std::unique_ptr<juce::RangedAudioParameter> createHostAdaptor() override;
    void detachHostAdaptor() override;
    void forgetHostAdaptor() override { hostAdaptor = nullptr; KVParam::forgetHostAdaptor(); }

    juce::AudioParameterBool* hostAdaptor = nullptr;   // owned by the processor

private:
    std::atomic<bool> value { false };   // any thread
};

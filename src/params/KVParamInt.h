#pragma once

#include "params/KVParam.h"

/** A whole-number parameter: indexes, counts, semitones, milliseconds. */
class KVParamInt : public KVParam
{
public:
    KVParamInt();

    float getValue() const override { return (float) value.load (std::memory_order_relaxed); }
    int getIntValue() const { return value.load (std::memory_order_relaxed); }

    /** Stores the value truncated toward zero (2.7 gives 2, -0.5 gives 0). */
    void store (float value) override;
    bool equalsStored (float hostValue) const override;
    std::unique_ptr<juce::RangedAudioParameter> createHostAdaptor() override;
    void detachHostAdaptor() override;
    void forgetHostAdaptor() override { hostAdaptor = nullptr; KVParam::forgetHostAdaptor(); }

    juce::AudioParameterInt* hostAdaptor = nullptr;   // owned by the processor

private:
    std::atomic<int> value { 0 };   // any thread
};

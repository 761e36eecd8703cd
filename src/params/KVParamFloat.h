#pragma once

#include "params/KVParam.h"

/** A continuous parameter. It carries a one-pole smoother for readers that
    need a click-free value on the audio thread. */
class KVParamFloat : public KVParam
{
public:
    KVParamFloat();
    ~KVParamFloat() override;

    float getValue() const override { return storedValue.load (std::memory_order_relaxed) * storageScale; }

    /** The value as the engine reads it: divided by the storage scale. */
    float getStoredValue() const { return storedValue.load (std::memory_order_relaxed); }

    /** The engine keeps a few parameters in other units than their widgets
        and the host (milliseconds kept as seconds): the stored value is the
        parameter value divided by this. */
    void setStorageScale (float scale) { storageScale = scale; }

    void store (float value) override;
    bool equalsStored (float hostValue) const override;
    std::unique_ptr<juce::RangedAudioParameter> createHostAdaptor() override;
    void detachHostAdaptor() override;
    void forgetHostAdaptor() override { hostAdaptor = nullptr; KVParam::forgetHostAdaptor(); }

    /** One step of the smoother: 0.005 x value + 0.995 x the previous state.
        Audio thread only. */
    float advanceSmoother()
    {
        smoothedValue = smoothIn * getStoredValue() - smoothFeedback * smoothedValue;
        return smoothedValue;
    }

    /** Puts the smoother at the value, as if it had long held it: for a
        reader that has not started yet (prepare time, no block running). */
    void settleSmoother() { smoothedValue = getStoredValue(); }

    float smoothedValue = 0.0f;            // audio thread only
    float smoothIn = 0.004999995f;
    float smoothFeedback = -0.995f;
    juce::AudioParameterFloat* hostAdaptor = nullptr;   // owned by the processor

protected:
    KVParamFloat (KVParamKind kind, float initialValue);

    std::atomic<float> storedValue;        // any thread
    float storageScale = 1.0f;
};

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class KVParamFloat;

/** The host's view of a Float parameter: range min..max in steps of 0.01,
    linear. Host changes go to the parameter's callback; the adaptor never
    stores a value of the instrument itself. Owned by the processor. */
class juceParameterFloat : public juce::AudioParameterFloat
{
public:
    explicit juceParameterFloat (KVParamFloat& param);
    ~juceParameterFloat() override;

    bool isMetaParameter() const override { return true; }

    /** Called by the parameter list before it dies: later host changes are dropped. */
    void detach() { param.store (nullptr); }

protected:
    juceParameterFloat (KVParamFloat& param, juce::NormalisableRange<float> range,
                        const juce::AudioParameterFloatAttributes& attributes);

    void valueChanged (float newValue) override;

private:
    std::atomic<KVParamFloat*> param;   // host threads read, message thread clears
};

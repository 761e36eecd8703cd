#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class KVParamBool;

/** The host's view of a Bool parameter: off or on, whatever range the
    parameter was declared with. Owned by the processor. */
class juceParameterBool : public juce::AudioParameterBool
{
public:
    explicit juceParameterBool (KVParamBool& param);

    ~juceParameterBool() override;

    bool isMetaParameter() const override { return true; }
    void detach() { param.store (nullptr); }

protected:
    void valueChanged (bool newValue) override;

private:
    std::atomic<KVParamBool*> param;   // host threads read, message thread clears
};

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

class KVParamInt;

/** The host's view of an Int parameter: the integers min..max. Owned by the processor. */
class juceParameterInt : public juce::AudioParameterInt
{
public:
    explicit juceParameterInt (KVParamInt& param);

    ~juceParameterInt() override;

    bool isMetaParameter() const override { return true; }
    void detach() { param.store (nullptr); }

protected:
    void valueChanged (int newValue) override;

private:
    std::atomic<KVParamInt*> param;   // host threads read, message thread clears
};

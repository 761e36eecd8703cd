#pragma once

#include "params/KVAutomationControl.h"
#include "params/LocalParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A bare processor that receives the host parameters, as the plug-in does. */
class HostParameterSink : public juce::AudioProcessor
{
public:
    const juce::String getName() const override { return "sink"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    /** The host parameter with that id, or null. */
    juce::RangedAudioParameter* find (const juce::String& id) const
    {
        for (auto* p : getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                if (ranged->getParameterID() == id)
                    return ranged;
        return nullptr;
    }
};

/** A bound widget that counts its refreshes. */
class CountingWidget : public KVAutomationControl
{
public:
    CountingWidget (KVParameterList* list, int id) : KVAutomationControl (list, id) {}
    void update() override { ++updates; }
    int updates = 0;
};

/** A list with its host parameters in a sink, the way the processor holds them:
    the sink is declared first, so it outlives the list. */
struct ListWithHost
{
    ListWithHost() { list->initParams (sink); }

    HostParameterSink sink;
    std::unique_ptr<KNGParameterList> list = std::make_unique<KNGParameterList> (nullptr, nullptr, nullptr);
};

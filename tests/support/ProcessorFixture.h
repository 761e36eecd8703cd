#pragma once

#include "plugin/PluginProcessor.h"
#include "support/RecordingControlModule.h"

#include <memory>

/** A host's play head with settable fields; a field left unset is absent. */
class FakePlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        return info;
    }

    bool hasPosition = true;
    PositionInfo info;
};

/** One processor as a host would hold it: buses enabled, prepared, the
    loading thread finished; its control module can be swapped for a recorder. */
class ProcessorFixture
{
public:
    ProcessorFixture()
        : processor (std::make_unique<Kgrt3AudioProcessor>())
    {
        processor->enableAllBuses();
        processor->waitForLoadingThread();
    }

    ~ProcessorFixture()
    {
        processor->getInstrument().controlModule = original;
    }

    RecordingControlModule& record()
    {
        auto& instrument = processor->getInstrument();
        if (recorder == nullptr)
        {
            original = instrument.controlModule;
            recorder = std::make_unique<RecordingControlModule> (&instrument);
        }
        instrument.controlModule = recorder.get();
        return *recorder;
    }

    void prepare (double rate, int block = 512)
    {
        processor->setRateAndBufferSizeDetails (rate, block);
        processor->prepareToPlay (rate, block);
    }

    /** Runs one block of silence with the given MIDI; returns the MIDI the
        plug-in gave back. Under the callback lock, as a host calls it: the
        loading thread suspends processing under that lock. */
    juce::MidiBuffer process (int frames, juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> buffer (2, frames);
        buffer.clear();
        const juce::ScopedLock callback (processor->getCallbackLock());
        processor->processBlock (buffer, midi);
        return midi;
    }

    std::unique_ptr<Kgrt3AudioProcessor> processor;

private:
    std::unique_ptr<RecordingControlModule> recorder;
    KVControlModule* original = nullptr;
};

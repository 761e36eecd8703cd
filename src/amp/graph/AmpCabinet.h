#pragma once

#include "amp/graph/ConvolutionProcessor.h"

#include <atomic>
#include <memory>
#include <vector>

/** One built-in cabinet-and-microphone response: the recorded WAVE file
    image, the make-up level the microphone channel applies and the image the
    engine plays (scaled at its own rate). */
struct CabinetImpulseResponse
{
    const void* data;
    int numBytes;
    float levelDb;
    juce::MemoryBlock played;
};

/** A cabinet body: the convolution node and its processing spec. */
class CabinetBody : public AmpProcessor
{
public:
    CabinetBody();

    void process (int numSamples, float* samples) override { convolver->process (numSamples, samples); }
    void process (int numSamples, float* const* channels) override { convolver->process (numSamples, channels); }
    /** Re-prepares only when the rate changed; the engine is rebuilt from its response. */
    void setSampleRate (float fs) override;
    void reset() override { convolver->reset(); }
    /** The longest block the host sends; while no block runs. */
    void setHostBlockSize (int frames) { convolver->setHostBlockSize (frames); }
    /** The response chosen last plays from the next block on, with no
        crossfade from the one before; while no block runs. */
    void settle() { convolver->settle(); }

    virtual void setCabType (int cab) = 0;
    virtual void setMicType (int mic) = 0;
    virtual void setCabMicType (int cab, int mic) = 0;

    const ConvolutionProcessor& getConvolver() const { return *convolver; }

protected:
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    std::unique_ptr<ConvolutionProcessor> convolver;
};

/** The cabinet of a microphone channel: 7 cabinets x 8 microphones, entry =
    cabinet x 8 + microphone. Selections are clamped; the same entry is not
    loaded twice. Selections may come from the parameter thread: the engine's
    own queue takes the load. */
class AmpCabinet : public CabinetBody
{
public:
    static constexpr int numCabinets = 7;
    static constexpr int numMicrophones = 8;

    AmpCabinet();

    void setCabType (int cab) override;
    void setMicType (int mic) override;
    void setCabMicType (int cab, int mic) override;

    int getCurrentIndex() const { return currentIndex.load(); }
    int getCabType() const { return cabType; }
    int getMicType() const { return micType; }
    float getCurrentLevelDb() const { return table()[(size_t) currentIndex.load()].levelDb; }

    static const std::vector<CabinetImpulseResponse>& table();
    static const juce::StringArray cabTypeStrings_;
    static const juce::StringArray micTypeStrings_;

private:
    void select (int entry);

    std::atomic<int> currentIndex { 0 };
    int cabType = 0;
    int micType = 1;
};

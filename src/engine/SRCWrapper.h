#pragma once

#include "engine/WavSRC.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <memory>
#include <vector>

class KVInstrument;

/** Renders the instrument at the engine rate and converts it to the host
    rate, one chunk of at most chunkFrames host frames at a time. Built in
    prepareToPlay; process calls run on the audio thread and never allocate. */
class SRCWrapper
{
public:
    SRCWrapper (KVInstrument* instrument, std::unique_ptr<WavSRC> chain, int chunkFrames);

    bool isActive() const { return active; }
    int getChunkFrames() const { return chunkFrames; }
    WavSRC& getChain() { return *src; }

    void processMono (juce::AudioBuffer<float>& buffer, int startFrame, int engineFrames, int hostFrames);
    void processStereo (juce::AudioBuffer<float>& buffer, int startFrame, int engineFrames, int hostFrames);

    /** Renders a whole host block chunk by chunk (one or two channels). */
    void processBlock (juce::AudioBuffer<float>& buffer);

private:
    std::unique_ptr<WavSRC> src;
    KVInstrument* instrument;
    std::vector<float> work0, work1;
    int chunkFrames;
    bool active;
};

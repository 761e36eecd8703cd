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

    /** How far, in seconds, the engine's next frame lies after the host's
        next frame. A chain can have made more host frames than the blocks so
        far asked for (a doubling stage keeps the second frame of a pair for
        the next block), so the engine's first frame of a block sounds part of
        a frame after the block's start, by an amount that depends on where
        earlier blocks ended. */
    double engineLeadSeconds() const;

    /** The engine frame, counted from the next block's first engine frame,
        at which an event at the given host frame of that block acts: the
        first engine frame at or after it. It can lie past the block's last
        engine frame (the converter made that host frame already). */
    int engineFrameFor (int hostFrame) const;

private:
    std::unique_ptr<WavSRC> src;
    KVInstrument* instrument;
    std::vector<float> work0, work1;
    int chunkFrames;
    bool active;
    int64_t hostFramesDone = 0, engineFramesDone = 0;   // since prepareToPlay
};

#pragma once

#include "amp/graph/AmpProcessor.h"

#include <juce_dsp/juce_dsp.h>

/** A node around juce::dsp::Convolution: blocks are convolved in place in
    chunks of at most chunkSize samples. Responses are complete WAVE file
    images in memory; loading hands them to the engine's own background queue,
    which swaps them in with a crossfade. */
class ConvolutionProcessor : public AmpProcessor
{
public:
    explicit ConvolutionProcessor (int chunkSize = 512);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    void reset() override { convolution.reset(); }

    void prepare (const juce::dsp::ProcessSpec& spec);
    /** Stores the image (not owned) and loads it: stereo, untrimmed, normalised. */
    void load (const void* data, int numBytes);
    /** Loads the stored image again (after a re-prepare). */
    void reload();

    int getLoadCount() const { return loads; }
    int getCurrentIRSize() const { return convolution.getCurrentIRSize(); }
    void setChunkSize (int size) { chunkSize = size; }

    /** The loading options every response uses. */
    static void loadInto (juce::dsp::Convolution& engine, const void* data, int numBytes);
    /** Runs the engine in place in chunks. */
    static void run (juce::dsp::Convolution& engine, int chunkSize, int numSamples, float* const* channels, int numChannels);

private:
    juce::dsp::Convolution convolution;
    const void* impulseData = nullptr;
    int impulseBytes = 0;
    int chunkSize;
    int loads = 0;
};

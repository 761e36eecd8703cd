#pragma once

#include "amp/graph/AmpProcessor.h"

#include <juce_dsp/juce_dsp.h>

/** A node around juce::dsp::Convolution: blocks are convolved in place in
    chunks of at most chunkSize samples. Responses are complete WAVE file
    images in memory; loading hands them to the engine's own background queue,
    which swaps them in with a crossfade.

    The engine is sized for the host's blocks: with blocks under 512 frames
    it transforms short partitions for the response's first 512 frames, every
    call, and the rest in 512-frame partitions once per 512 frames, instead
    of transforming a 512-frame partition on every small call. */
class ConvolutionProcessor : public AmpProcessor
{
public:
    explicit ConvolutionProcessor (int chunkSize = 512);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    void reset() override { convolution->reset(); }

    void prepare (const juce::dsp::ProcessSpec& spec);
    /** The longest block the host sends (0: the prepared block size). Off the audio
        thread, while no block runs: re-prepares and reloads when it changes
        the engine's layout. */
    void setHostBlockSize (int frames);
    /** Stores the image (not owned) and loads it: stereo, untrimmed, at the
        level it holds at its own rate (see scaledImage). */
    void load (const void* data, int numBytes);
    /** Loads the stored image again (after a re-prepare). */
    void reload();
    /** Off the audio thread, while no block runs: every response loaded so
        far is in place for the next block, with no crossfade from the one
        before. The engine is prepared again when a response was loaded
        since its last preparation: that builds the newest one here (after
        any build its loading thread has begun) instead of handing it to the
        next block to fade in. */
    void settle();

    int getLoadCount() const { return loads; }
    int getCurrentIRSize() const { return convolution->getCurrentIRSize(); }
    /** The block size the engine was last prepared for. */
    int getEngineBlockSize() const { return (int) preparedSpec.maximumBlockSize; }
    void setChunkSize (int size) { chunkSize = size; }

    /** A WAVE image of a recorded response (a WAVE image) with its loudest
        channel scaled to an energy of 1/64 at its own rate: what load()
        takes. Made off the audio thread; the recorded image when it cannot
        be read. */
    static juce::MemoryBlock scaledImage (const void* data, int numBytes);
    /** The loading options every response uses. */
    static void loadInto (juce::dsp::Convolution& engine, const void* data, int numBytes);
    /** Runs the engine in place in chunks. */
    static void run (juce::dsp::Convolution& engine, int chunkSize, int numSamples, float* const* channels, int numChannels);

private:
    static constexpr int longPartition = 512;
    juce::dsp::ProcessSpec engineSpec (juce::dsp::ProcessSpec spec) const;

    std::unique_ptr<juce::dsp::Convolution> convolution;
    bool shortHead = false;            // the engine's layout: short partitions ahead of the long ones
    int hostBlock = 0;
    juce::dsp::ProcessSpec requestedSpec { 0.0, 0, 0 };
    juce::dsp::ProcessSpec preparedSpec { 0.0, 0, 0 };
    const void* impulseData = nullptr;
    int impulseBytes = 0;
    int chunkSize;
    int loads = 0;
    bool loadedSincePrepare = false;   // a response waits on the engine's loading thread
};

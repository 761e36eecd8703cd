#pragma once

#include "fx/RealFFT.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

/** Convolution of one or two channels with a long response, without latency,
    at an even cost per sample whatever the host's block size.

    The response is cut in two. Its first 2 x tailBlock frames are convolved
    in short partitions of headBlock frames, transformed with every call
    (this keeps the latency at zero). The rest is convolved in long partitions
    of tailBlock frames whose results are needed only one partition after
    their input is complete: that work (one transform, a product per
    partition, one inverse transform) is spread over the calls of the
    partition it has, in proportion to the frames each call brings. No call
    carries the whole tail's work, as a plain partitioned convolution does
    every partition.

    Built (and its response transformed) off the audio thread; process and
    reset never allocate, lock or wait. */
class PartitionedConvolver
{
public:
    static constexpr int defaultHeadBlock = 64;
    static constexpr int defaultTailBlock = 1024;

    /** A response of one or two channels at the rate it will run at. With a
        single channel, every channel processed uses it. */
    explicit PartitionedConvolver (const juce::AudioBuffer<float>& response,
                                   int headBlock = defaultHeadBlock, int tailBlock = defaultTailBlock);
    ~PartitionedConvolver();

    /** The response made ready as a convolution reverb takes it: at most two
        channels, scaled so that at its own rate its loudest channel has an
        energy of 1 / 64 (a silent one is left), then brought to the engine's
        rate at that level: it sounds as loud at every engine rate. */
    static juce::AudioBuffer<float> prepareResponse (const juce::AudioBuffer<float>& response,
                                                     double responseRate, double engineRate);

    /** Input to output, one or two channels (in and out may be the same). */
    void process (const float* const* input, float* const* output, int numChannels, int numSamples) noexcept;

    /** Forgets every input: the next output is the response to silence. */
    void reset() noexcept;

    int getResponseLength() const { return responseLength; }

private:
    /** The gain that brings the loudest channel's energy to 1 / 64; 1 for a silent response. */
    static float normalisingGain (const juce::AudioBuffer<float>& response);

    /** Adds the products of one partition's spectra into its sums, bin by bin. */
    using ProductAdder = void (*) (float* accRe, float* accIm, const float* xRe, const float* xIm,
                                   const float* hRe, const float* hIm, int bins) noexcept;

    struct Spectra;
    struct Channel;

    void processPiece (Channel& c, const float* in, float* out, int n) noexcept;
    void finishHeadBlock (Channel& c) noexcept;
    void finishTailBlock (Channel& c) noexcept;
    void advanceTailWork (Channel& c, int frames) noexcept;
    void doTailWorkUnit (Channel& c) noexcept;

    int headBlock, tailBlock;
    int headParts = 0, tailParts = 0;
    int responseLength = 0;
    int headPosition = 0, tailPosition = 0;
    int workUnits = 0;
    RealFFT headFft, tailFft;
    ProductAdder addProducts;   // the processor's fastest variant, chosen when the convolver is made
    std::vector<std::unique_ptr<Spectra>> headResponse, tailResponse;   // per response channel
    std::vector<std::unique_ptr<Channel>> channels;                     // per processed channel
};

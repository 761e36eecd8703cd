#pragma once

#include <vector>

/** One twice-the-rate stage of the amplifier's oversampler, for up to two
    channels: the half-band low-pass made of two parallel paths of cascaded
    first-order allpass sections (polyphase IIR), designed for a transition
    width and stop-band level each way. Up-sampling writes the stage's own
    buffer; down-sampling reads it back.

    The two channels of a stereo call run in the two halves of one register,
    each with the same float arithmetic, in the same order, as one channel
    alone, and as the framework's polyphase oversampling stage computes it
    (states within 1e-8 of zero snap to zero after every call, for every
    channel). A mono call runs the first channel. Audio thread; set up by the
    owner while the audio is stopped. */
class KVHalfBandStage
{
public:
    KVHalfBandStage (float transitionWidthUp, float stopbandDbUp, float transitionWidthDown, float stopbandDbDown);

    /** Room for calls of up to maxInputSamples at the lower rate; resets. */
    void prepare (int maxInputSamples);
    void reset();

    /** numSamples at the lower rate in, twice as many into the buffer. */
    void upStereo (const float* left, const float* right, int numSamples);
    void upMono (const float* samples, int numSamples);
    /** Twice numSamples from the buffer, numSamples at the lower rate out. */
    void downStereo (float* left, float* right, int numSamples);
    void downMono (float* samples, int numSamples);

    float* getBuffer (int channel) { return buffers[(size_t) channel].data(); }

    /** More sections than any design here needs (they need 4 to 10 a path). */
    static constexpr int maxSections = 32;

private:
    void snapStates (std::vector<float>& states);

    std::vector<float> coefficientsUp, coefficientsDown;
    int directUp = 0, directDown = 0;
    /** Each channel's states, the channels interleaved: [section * 2 + channel]. */
    std::vector<float> statesUp, statesDown;
    float delayDown[2] {};
    std::vector<float> buffers[2];
};

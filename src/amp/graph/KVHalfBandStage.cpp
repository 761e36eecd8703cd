/*
 * Doubles and halves the sample rate with two allpass paths. Going up, both paths take the same
 * input sample and their outputs become the even and odd samples of the buffer; going down, the
 * even samples feed one path and the odd samples the other, and the two results are averaged. Each
 * call loads the filter states into locals, runs the block and stores them back, so the signal
 * continues across blocks. prepare must come before any up or down call, since it sizes the
 * buffers.
 */
#include "amp/graph/KVHalfBandStage.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>

namespace
{
    // The two channels' values side by side, operated on element by element.
    typedef float HalfBandPair __attribute__ ((vector_size (8)));

    /** The allpass coefficients of a design, the direct path's first, then
        the delayed path's after its leading delay; the direct path's count. */
    int designHalfBand (float transitionWidth, float stopbandDb, std::vector<float>& coefficients)
    {
        auto structure = juce::dsp::FilterDesign<float>::designIIRLowpassHalfBandPolyphaseAllpassMethod (transitionWidth, stopbandDb);
        coefficients.clear();
        for (int i = 0; i < structure.directPath.size(); ++i)
            coefficients.push_back (structure.directPath.getObjectPointer (i)->coefficients[0]);
        // Starts at 1 because entry 0 is the path's plain delay, which the down calls carry out
        // with delayDown.
        for (int i = 1; i < structure.delayedPath.size(); ++i)
            coefficients.push_back (structure.delayedPath.getObjectPointer (i)->coefficients[0]);
        const int count = (int) coefficients.size();
        // An odd count gives the direct path the extra section: 7 sections split into 4 direct and
        // 3 delayed.
        return count - count / 2;
    }

    /** One path of allpass sections from `from` to `to` (exclusive) over a
        sample, Sample being one channel's float or both channels' pair. */
    template <typename Sample>
    Sample runAllpasses (Sample input, const float* coefficients, Sample* states, int from, int to)
    {
        for (int n = from; n < to; ++n)
        {
            const float alpha = coefficients[n];
            // One state per section is enough for y[n] = a*x[n] + x[n-1] - a*y[n-1]. With alpha
            // 0.5 and a zero state, input 1 gives output 0.5 and state 0.75, so a following 0
            // gives 0.75.
            const Sample output = alpha * input + states[n];
            states[n] = input - alpha * output;
            input = output;
        }
        return input;
    }
} // namespace

KVHalfBandStage::KVHalfBandStage (float widthUp, float dbUp, float widthDown, float dbDown)
{
    directUp = designHalfBand (widthUp, dbUp, coefficientsUp);
    directDown = designHalfBand (widthDown, dbDown, coefficientsDown);
    jassert (coefficientsUp.size() <= (size_t) maxSections && coefficientsDown.size() <= (size_t) maxSections);
    // The processing calls copy the states into stack arrays of maxSections, so the count must
    // stay within that.
    coefficientsUp.resize (std::min (coefficientsUp.size(), (size_t) maxSections));
    coefficientsDown.resize (std::min (coefficientsDown.size(), (size_t) maxSections));
    statesUp.assign (coefficientsUp.size() * 2, 0.0f);
    statesDown.assign (coefficientsDown.size() * 2, 0.0f);
}

void KVHalfBandStage::prepare (int maxInputSamples)
{
    // Each input sample fills two slots, so a later call must not exceed maxInputSamples.
    for (auto& b : buffers)
        b.assign ((size_t) maxInputSamples * 2, 0.0f);
    reset();
}

void KVHalfBandStage::reset()
{
    for (auto& b : buffers)
        std::fill (b.begin(), b.end(), 0.0f);
    std::fill (statesUp.begin(), statesUp.end(), 0.0f);
    std::fill (statesDown.begin(), statesDown.end(), 0.0f);
    delayDown[0] = delayDown[1] = 0.0f;
}

void KVHalfBandStage::snapStates (std::vector<float>& states)
{
    // Decaying states are zeroed before they reach the denormal range, which is slow on many
    // processors. The negated test is also true for NaN, so a NaN state returns to zero here.
    for (auto& s : states)
        if (! (s < -1.0e-8f || s > 1.0e-8f))
            s = 0.0f;
}

void KVHalfBandStage::upStereo (const float* left, const float* right, int n)
{
    const int count = (int) coefficientsUp.size();
    HalfBandPair states[maxSections];
    // Gathers left and right of one section into a pair, so that one pass of the sections filters
    // both channels.
    for (int k = 0; k < count; ++k)
        states[k] = HalfBandPair { statesUp[(size_t) k * 2], statesUp[(size_t) k * 2 + 1] };
    const float* c = coefficientsUp.data();
    float* outLeft = buffers[0].data();
    float* outRight = buffers[1].data();
    for (int i = 0; i < n; ++i)
    {
        const HalfBandPair input { left[i], right[i] };
        // Each path runs its own range of the shared state array, so neither disturbs the other.
        // Input sample 3 lands in slots 6 and 7.
        const HalfBandPair direct = runAllpasses (input, c, states, 0, directUp);
        const HalfBandPair delayed = runAllpasses (input, c, states, directUp, count);
        outLeft[i << 1] = direct[0];
        outRight[i << 1] = direct[1];
        outLeft[(i << 1) + 1] = delayed[0];
        outRight[(i << 1) + 1] = delayed[1];
    }
    for (int k = 0; k < count; ++k)
    {
        statesUp[(size_t) k * 2] = states[k][0];
        statesUp[(size_t) k * 2 + 1] = states[k][1];
    }
    snapStates (statesUp);
}

void KVHalfBandStage::upMono (const float* samples, int n)
{
    const int count = (int) coefficientsUp.size();
    float states[maxSections];
    // Mono uses the left channel's slots and leaves the right channel's filter where it was, apart
    // from the snapping below.
    for (int k = 0; k < count; ++k)
        states[k] = statesUp[(size_t) k * 2];
    const float* c = coefficientsUp.data();
    float* out = buffers[0].data();
    for (int i = 0; i < n; ++i)
    {
        out[i << 1] = runAllpasses (samples[i], c, states, 0, directUp);
        out[(i << 1) + 1] = runAllpasses (samples[i], c, states, directUp, count);
    }
    for (int k = 0; k < count; ++k)
        statesUp[(size_t) k * 2] = states[k];
    snapStates (statesUp);
}

void KVHalfBandStage::downStereo (float* left, float* right, int n)
{
    const int count = (int) coefficientsDown.size();
    HalfBandPair states[maxSections];
    for (int k = 0; k < count; ++k)
        states[k] = HalfBandPair { statesDown[(size_t) k * 2], statesDown[(size_t) k * 2 + 1] };
    const float* c = coefficientsDown.data();
    const float* inLeft = buffers[0].data();
    const float* inRight = buffers[1].data();
    // The odd path's last output from the previous call, so that splitting a signal into blocks
    // leaves no seam.
    HalfBandPair delay { delayDown[0], delayDown[1] };
    for (int i = 0; i < n; ++i)
    {
        const HalfBandPair even { inLeft[i << 1], inRight[i << 1] };
        const HalfBandPair odd { inLeft[(i << 1) + 1], inRight[(i << 1) + 1] };
        const HalfBandPair direct = runAllpasses (even, c, states, 0, directDown);
        const HalfBandPair delayed = runAllpasses (odd, c, states, directDown, count);
        // Adds the previous pair's odd path to this pair's even path, which is the one-sample
        // delay. Both paths pass a steady level unchanged, so the factor 0.5 keeps a constant 1 at
        // (1 + 1) * 0.5 = 1.
        const HalfBandPair out = (delay + direct) * 0.5f;
        left[i] = out[0];
        right[i] = out[1];
        delay = delayed;
    }
    delayDown[0] = delay[0];
    delayDown[1] = delay[1];
    for (int k = 0; k < count; ++k)
    {
        statesDown[(size_t) k * 2] = states[k][0];
        statesDown[(size_t) k * 2 + 1] = states[k][1];
    }
    snapStates (statesDown);
}

void KVHalfBandStage::downMono (float* samples, int n)
{
    const int count = (int) coefficientsDown.size();
    float states[maxSections];
    for (int k = 0; k < count; ++k)
        states[k] = statesDown[(size_t) k * 2];
    const float* c = coefficientsDown.data();
    const float* in = buffers[0].data();
    float delay = delayDown[0];
    for (int i = 0; i < n; ++i)
    {
        const float direct = runAllpasses (in[i << 1], c, states, 0, directDown);
        const float delayed = runAllpasses (in[(i << 1) + 1], c, states, directDown, count);
        // The input comes from the stage's buffer, so writing over samples loses nothing still to
        // be read.
        samples[i] = (delay + direct) * 0.5f;
        delay = delayed;
    }
    // Only the left delay is stored; the right one keeps its value from the last stereo call or
    // reset.
    delayDown[0] = delay;
    for (int k = 0; k < count; ++k)
        statesDown[(size_t) k * 2] = states[k];
    snapStates (statesDown);
}

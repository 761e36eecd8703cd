// The spread-out convolution gives what a plain convolution gives, sample for
// sample, whatever the blocks the host sends, and makes a response ready as
// the reverb always has at the response's own rate (same length, same
// level), and as loud at every other rate.

#include "fx/PartitionedConvolver.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
std::vector<float> noise (int length, unsigned seed, float level = 1.0f)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> value (-level, level);
    std::vector<float> x ((size_t) length);
    for (auto& v : x)
        v = value (random);
    return x;
}

/** A decaying noise response, as a room's. */
std::vector<float> decayingResponse (int length, unsigned seed)
{
    auto h = noise (length, seed);
    for (int i = 0; i < length; ++i)
        h[(size_t) i] *= std::exp (-3.0f * (float) i / (float) std::max (1, length));
    return h;
}

std::vector<float> directConvolution (const std::vector<float>& x, const std::vector<float>& h)
{
    std::vector<double> y (x.size(), 0.0);
    for (size_t n = 0; n < x.size(); ++n)
        for (size_t k = 0; k < h.size() && k <= n; ++k)
            y[n] += (double) h[k] * x[n - k];
    return { y.begin(), y.end() };
}

/** Runs both channels through the convolver in blocks whose sizes the
    pattern gives (0: random sizes from 1 to 700 frames). */
std::vector<std::vector<float>> convolveInBlocks (PartitionedConvolver& convolver, const std::vector<float>& left,
                                                  const std::vector<float>& right, int blockPattern)
{
    std::vector<std::vector<float>> out { std::vector<float> (left.size()), std::vector<float> (right.size()) };
    std::mt19937 random (11);
    std::uniform_int_distribution<int> size (1, 700);
    for (size_t done = 0; done < left.size();)
    {
        const int n = (int) std::min<size_t> (left.size() - done, (size_t) (blockPattern > 0 ? blockPattern : size (random)));
        const float* in[2] = { left.data() + done, right.data() + done };
        float* o[2] = { out[0].data() + done, out[1].data() + done };
        convolver.process (in, o, 2, n);
        done += (size_t) n;
    }
    return out;
}

double worstError (const std::vector<float>& a, const std::vector<float>& b)
{
    double worst = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, (double) std::abs (a[i] - b[i]));
    return worst;
}

juce::AudioBuffer<float> bufferOf (std::initializer_list<const std::vector<float>*> channels)
{
    juce::AudioBuffer<float> b ((int) channels.size(), (int) (*channels.begin())->size());
    int ch = 0;
    for (auto* c : channels)
        b.copyFrom (ch++, 0, c->data(), (int) c->size());
    return b;
}
} // namespace

TEST (PartitionedConvolver, EqualsPlainConvolutionForEveryResponseLengthAndBlockSize)
{
    // Lengths on each side of the head's partitions and of the head's end
    // (2 x 1024 frames), with tails of one and of several partitions.
    const int lengths[] = { 1, 63, 64, 65, 2047, 2048, 2049, 3072, 7001 };
    // One frame at a time, a live interface's 32, a host's 512, blocks longer
    // than a tail partition, and sizes that change with every call.
    const int patterns[] = { 1, 32, 512, 2500, 0 };
    const auto left = noise (12000, 1), right = noise (12000, 2);
    for (int length : lengths)
    {
        const auto h = decayingResponse (length, (unsigned) length);
        const auto wantLeft = directConvolution (left, h), wantRight = directConvolution (right, h);
        PartitionedConvolver convolver (bufferOf ({ &h }));
        for (int pattern : patterns)
        {
            convolver.reset();
            const auto got = convolveInBlocks (convolver, left, right, pattern);
            EXPECT_LT (worstError (got[0], wantLeft), 2.0e-4) << "response of " << length << " frames, blocks " << pattern;
            EXPECT_LT (worstError (got[1], wantRight), 2.0e-4) << "response of " << length << " frames, blocks " << pattern;
        }
    }
}

TEST (PartitionedConvolver, EachChannelHasItsOwnResponseAndResetForgetsTheInput)
{
    const auto hl = decayingResponse (5000, 7), hr = decayingResponse (5000, 8);
    PartitionedConvolver convolver (bufferOf ({ &hl, &hr }));
    const auto left = noise (9000, 3), right = noise (9000, 4);
    auto got = convolveInBlocks (convolver, left, right, 0);
    EXPECT_LT (worstError (got[0], directConvolution (left, hl)), 2.0e-4);
    EXPECT_LT (worstError (got[1], directConvolution (right, hr)), 2.0e-4);

    // After a reset, silence in gives silence out: nothing of the noise rings on.
    convolver.reset();
    const std::vector<float> silence (6000, 0.0f);
    got = convolveInBlocks (convolver, silence, silence, 32);
    EXPECT_EQ (worstError (got[0], silence), 0.0);
    EXPECT_EQ (worstError (got[1], silence), 0.0);
}

TEST (PartitionedConvolver, AResponseIsMadeReadyAsTheReverbAlwaysMadeItAtItsOwnRate)
{
    // At the response's own rate the reverb's engines have always scaled a
    // response to an energy of 1 / 64: a stock JUCE convolution given the
    // same response must sound the same, level included.
    const auto hl = decayingResponse (30000, 21), hr = decayingResponse (30000, 22);
    const auto response = bufferOf ({ &hl, &hr });
    const double responseRate = 44100.0, engineRate = 44100.0;
    constexpr int block = 256;

    juce::dsp::Convolution reference;
    reference.loadImpulseResponse (juce::AudioBuffer<float> (response), responseRate, juce::dsp::Convolution::Stereo::yes,
                                   juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::yes);
    reference.prepare ({ engineRate, (juce::uint32) block, 2 });

    PartitionedConvolver convolver (PartitionedConvolver::prepareResponse (response, responseRate, engineRate));
    EXPECT_EQ (convolver.getResponseLength(), juce::roundToInt (30000 * engineRate / responseRate));

    const auto left = noise (188 * block, 5, 0.5f), right = noise (188 * block, 6, 0.5f);
    juce::AudioBuffer<float> wanted (2, (int) left.size());
    std::vector<std::vector<float>> got { std::vector<float> (left.size()), std::vector<float> (right.size()) };
    for (int start = 0; start < (int) left.size(); start += block)
    {
        wanted.copyFrom (0, start, left.data() + start, block);
        wanted.copyFrom (1, start, right.data() + start, block);
        juce::dsp::AudioBlock<float> part (wanted.getArrayOfWritePointers(), 2, (size_t) start, (size_t) block);
        reference.process (juce::dsp::ProcessContextReplacing<float> (part));
        const float* in[2] = { left.data() + start, right.data() + start };
        float* out[2] = { got[0].data() + start, got[1].data() + start };
        convolver.process (in, out, 2, block);
    }
    double peak = 0.0, worst = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < wanted.getNumSamples(); ++i)
        {
            peak = std::max (peak, (double) std::abs (wanted.getSample (ch, i)));
            worst = std::max (worst, (double) std::abs (wanted.getSample (ch, i) - got[(size_t) ch][(size_t) i]));
        }
    ASSERT_GT (peak, 0.01);
    EXPECT_LT (worst / peak, 1.0e-3) << "largest difference " << worst << " against a peak of " << peak;
}

namespace
{
/** The level in dB of a steady 300 Hz sine convolved with the response made
    ready for the engine's rate, once the whole response is under the sine. */
double sineLevelDb (const juce::AudioBuffer<float>& response, double responseRate, double engineRate)
{
    PartitionedConvolver convolver (PartitionedConvolver::prepareResponse (response, responseRate, engineRate));
    const int length = convolver.getResponseLength();
    std::vector<float> x ((size_t) (3 * length));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) std::sin (2.0 * M_PI * 300.0 * (double) i / engineRate);
    const auto y = convolveInBlocks (convolver, x, x, 512);
    double sum = 0.0;
    for (size_t i = (size_t) (2 * length); i < x.size(); ++i)
        sum += (double) y[0][i] * y[0][i];
    return 10.0 * std::log10 (sum / (double) length);
}
} // namespace

TEST (PartitionedConvolver, AResponseSoundsAsLoudAtEveryEngineRateAsAtItsOwn)
{
    // A room must not grow louder with the host's rate: brought to the
    // engine's rate, the response gives the same level in its band as at the
    // rate it was made at (the responses' own 44100 Hz, or a user's file).
    // Dull, as a room's response mostly is: interpolating white noise to
    // another rate adds noise of its own to every band.
    auto hl = decayingResponse (20000, 31), hr = decayingResponse (20000, 32);
    for (auto* h : { &hl, &hr })
        for (size_t i = 1; i < h->size(); ++i)
            (*h)[i] = 0.1f * (*h)[i] + 0.9f * (*h)[i - 1];
    const auto response = bufferOf ({ &hl, &hr });
    for (double responseRate : { 44100.0, 48000.0 })
    {
        const double own = sineLevelDb (response, responseRate, responseRate);
        for (double engineRate : { 44100.0, 48000.0, 96000.0 })
            EXPECT_NEAR (sineLevelDb (response, responseRate, engineRate), own, 0.1)
                << "a response made at " << responseRate << " Hz played at " << engineRate << " Hz";
    }
}

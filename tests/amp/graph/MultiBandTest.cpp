#include "amp/graph/CMHKModel.h"
#include "amp/graph/KVAmpCompressorWrap.h"
#include "amp/graph/KVOverSamplingProcessor.h"
#include "amp/graph/VolumeControl.h"
#include "amp/AmpTestSupport.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    struct Counting : AmpProcessor
    {
        using AmpProcessor::process;
        void process (int n, float* const* ch) override { sizes.push_back (n); for (int i = 0; i < n; ++i) ch[0][i] *= 2.0f; }
        void process (int n, float* x) override { sizes.push_back (n); for (int i = 0; i < n; ++i) x[i] *= 2.0f; }
        void setSampleRate (float fs) override { rates.push_back (fs); }
        void reset() override { ++resets; }
        std::vector<int> sizes;
        std::vector<float> rates;
        int resets = 0;
    };

    // A model that passes its band unchanged.
    struct Pass : KVAmpCompressorBasic
    {
        Pass() : KVAmpCompressorBasic (1.0f, 0) {}
    };
}

TEST (MultiBand, BandsCentresAndSums)
{
    MultiBandDist none;
    float x[3] = { 0.1f, 0.2f, 0.3f };
    none.process (3, x);
    EXPECT_EQ (x[2], 0.3f);

    // One band: no band-pass, the model and its gains only.
    MultiBandDist single;
    Pass model;
    KVAmpCompressorBasic::setLevel (model.inputGain, 6.0f);
    model.inputGain.setSampleRate (44100);
    single.addBandCompressor (&model, 20, 20000);
    std::vector<float> y (64, 0.25f);
    single.process (64, y.data());
    EXPECT_NEAR (y[63], 0.25f * 1.9952623f, 1e-6f);

    struct Band { float low, high, centre, width; };
    const Band bands[] = { { 20, 200, 110, 180 }, { 200, 3000, 1600, 2800 }, { 3000, 20000, 11500, 17000 } };
    MultiBandDist three;
    Pass models[3];
    for (int i = 0; i < 3; ++i)
        three.addBandCompressor (&models[i], bands[i].low, bands[i].high);
    for (int i = 0; i < 3; ++i)
    {
        auto& f = three.getBandFilter (i);
        EXPECT_EQ (f.getKind(), KVAmpFilter::bandPass);
        auto& design = static_cast<KVAmpLHPFilter&> (*f.getFilter()).getDesign();
        EXPECT_EQ (design.getParams()[design.findParamIndex (Dsp::idFrequency)], bands[i].centre);
        EXPECT_EQ (design.getParams()[design.findParamIndex (Dsp::idBandwidth)], bands[i].width);
        EXPECT_EQ (design.getParams()[design.findParamIndex (Dsp::idOrder)], 6);
    }
    // Three complementary bands sum to roughly the input in the middle of the range.
    const double mid = amptest::measureGainDb ([&] (int n, float* const* ch) { three.process (n, ch); }, 44100, 1000);
    EXPECT_NEAR (mid, 0.0, 1.5);
}

TEST (MultiBand, CompressorWrapBindingsAndVolumeKnob)
{
    SingleValueControl knob (5.0f);
    KVAmpCompressorWrap wrap (std::make_unique<CMHKModel> (-6.0f));
    KVAmpCompressorBasic::setLevel (wrap.getModel().inputGain, -9.0f);
    const GainHelperV2 curve (0, 5, 10, -12, 0, 12);
    wrap.addInputGainControl (&knob, curve);
    EXPECT_NEAR (wrap.getModel().inputGain.getRequestedTarget(), dbToGain (-9.0f), 1e-7f);   // middle: the model's level
    wrap.addInputGainControl (&knob, curve);
    EXPECT_EQ (knob.getTargets().size(), 1u);
    knob.setValue (10.0f);
    EXPECT_NEAR (gainToDb (wrap.getModel().inputGain.getRequestedTarget()), -9.0f + 24.0f, 1e-4f);

    VolumeControl volume (5.0f);
    KVAmpGainWrap pre (&volume, GainHelperV2 (0, 5, 10, -20, 0, 20));
    volume.setGainStages (&pre, nullptr);
    EXPECT_EQ (volume.getChildren().size(), 2u);
    volume.setValue (10.0f);
    EXPECT_NEAR (pre.getGain().getRequestedTarget(), 10.0f, 1e-5f);
}

TEST (Oversampler, InnerRunsAtFourTimesTheRateIn512Pieces)
{
    Counting inner;
    KVOverSamplingProcessor os (&inner);
    ASSERT_EQ (inner.rates.size(), 1u);
    EXPECT_EQ (inner.rates[0], 176400.0f);

    std::vector<float> l (512, 0.1f), r (512, 0.1f);
    float* const ch[2] = { l.data(), r.data() };
    os.process (512, ch);
    EXPECT_EQ (inner.sizes, (std::vector<int> { 512, 512, 512, 512 }));

    inner.sizes.clear();
    os.process (100, l.data());
    EXPECT_EQ (inner.sizes, (std::vector<int> { 400 }));

    // A longer call than the oversampler was prepared for goes in pieces.
    std::vector<float> longL (700, 0.1f), longR (700, 0.1f);
    float* const longCh[2] = { longL.data(), longR.data() };
    inner.sizes.clear();
    os.process (700, longCh);
    EXPECT_EQ (inner.sizes, (std::vector<int> { 512, 512, 512, 512, 512, 240 }));   // 4 x 512, then 4 x 188

    const int resets = inner.resets;
    os.setSampleRate (48000);
    EXPECT_EQ (inner.rates.back(), 192000.0f);
    EXPECT_EQ (inner.resets, resets + 1);
    os.setSampleRate (48000);
    EXPECT_EQ (inner.rates.size(), 2u);
    EXPECT_EQ (inner.resets, resets + 2);

    // A pass-through inner node leaves a low tone at its level (after the latency).
    AmpProcessor passThrough;
    KVOverSamplingProcessor clean (&passThrough);
    const double gain = amptest::measureGainDb ([&] (int n, float* const* c) { clean.process (n, c); }, 44100, 1000);
    EXPECT_NEAR (gain, 0.0, 0.05);
}

namespace
{
    /** A saturating node: what it does to the oversampled signal shows
        whether each channel reached it through the right filters. */
    struct Saturating : AmpProcessor
    {
        using AmpProcessor::process;
        void process (int n, float* const* ch) override
        {
            process (n, ch[0]);
            for (int i = 0; i < n; ++i)
                ch[1][i] = 0.5f * ch[1][i] - ch[1][i] * std::abs (ch[1][i]);
        }
        void process (int n, float* x) override
        {
            for (int i = 0; i < n; ++i)
                x[i] = x[i] / (1.0f + std::abs (x[i]));
        }
    };

    /** The framework's four-times polyphase oversampler, prepared for 512
        samples, around the same node, in the same pieces. */
    struct FrameworkOversampler
    {
        juce::dsp::Oversampling<float> oversampling { 2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false };
        Saturating inner;

        FrameworkOversampler()
        {
            oversampling.initProcessing (512);
            oversampling.reset();
        }

        void process (int n, float* const* ch, int numChannels)
        {
            for (int at = 0; at < n; at += 512)
            {
                float* channels[2] = { ch[0] + at, numChannels > 1 ? ch[1] + at : nullptr };
                juce::dsp::AudioBlock<float> block (channels, (size_t) numChannels, (size_t) std::min (512, n - at));
                auto up = oversampling.processSamplesUp (block);
                for (size_t k = 0; k < up.getNumSamples(); k += 512)
                {
                    const int m = (int) std::min<size_t> (512, up.getNumSamples() - k);
                    float* const c[2] = { up.getChannelPointer (0) + k, numChannels > 1 ? up.getChannelPointer (1) + k : nullptr };
                    if (numChannels > 1)
                        inner.process (m, c);
                    else
                        inner.process (m, c[0]);
                }
                oversampling.processSamplesDown (block);
            }
        }
    };
}

TEST (Oversampler, PlaysEachChannelAsTheFrameworksPolyphaseOversamplerToTheBit)
{
    // Two different channels through a saturating node, in uneven blocks,
    // longer ones than prepared among them, with mono calls between the
    // stereo ones and a tail into silence (where states snap to zero).
    FrameworkOversampler reference;
    Saturating inner;
    KVOverSamplingProcessor oversampler (&inner);
    juce::Random random (11);
    const int total = 9000;
    std::vector<float> left (total), right (total);
    for (int i = 0; i < total; ++i)
    {
        const float fade = i < 6000 ? 1.0f : 0.0f;
        left[(size_t) i] = fade * (0.9f * (float) std::sin (0.07 * i) + 0.2f * (random.nextFloat() - 0.5f));
        right[(size_t) i] = fade * (random.nextFloat() - 0.5f);
    }
    std::vector<float> expectLeft (left), expectRight (right);
    const int blocks[] = { 512, 1, 700, 64, 333, 1500 };
    int at = 0;
    for (int b = 0; at < total; ++b)
    {
        const int n = std::min (blocks[b % 6], total - at);
        float* const io[2] = { left.data() + at, right.data() + at };
        float* const ex[2] = { expectLeft.data() + at, expectRight.data() + at };
        if (b % 4 == 3)
        {
            oversampler.process (n, io[0]);
            reference.process (n, ex, 1);
        }
        else
        {
            oversampler.process (n, io);
            reference.process (n, ex, 2);
        }
        at += n;
    }
    EXPECT_EQ (left, expectLeft);
    EXPECT_EQ (right, expectRight);
    float peak = 0.0f;
    for (float x : left)
        peak = std::max (peak, std::abs (x));
    EXPECT_GT (peak, 0.3f);
}

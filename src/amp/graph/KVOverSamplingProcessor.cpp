#include "amp/graph/KVOverSamplingProcessor.h"

#include <cmath>

KVOverSamplingProcessor::KVOverSamplingProcessor (AmpProcessor* innerNode)
    : inner (innerNode),
      oversampling (2, 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false)
{
    addSubProcessor (inner);
    oversampling.initProcessing (512);
    oversampling.reset();
    inner->setSampleRate (4.0f * 44100.0f);
}

void KVOverSamplingProcessor::runInner (juce::dsp::AudioBlock<float>& block, bool mono)
{
    const int total = (int) block.getNumSamples();
    for (int at = 0; at < total; at += 512)
    {
        const int n = std::min (512, total - at);
        if (mono)
            inner->process (n, block.getChannelPointer (0) + at);
        else
        {
            float* const ch[2] = { block.getChannelPointer (0) + at, block.getChannelPointer (1) + at };
            inner->process (n, ch);
        }
    }
}

void KVOverSamplingProcessor::process (int n, float* samples)
{
    // The oversampler is prepared for 512 samples; longer calls go in pieces.
    // The mono path runs the first channel of the two-channel oversampler.
    for (int at = 0; at < n; at += 512)
    {
        float* channels[1] = { samples + at };
        juce::dsp::AudioBlock<float> block (channels, 1, (size_t) std::min (512, n - at));
        auto up = oversampling.processSamplesUp (block);
        runInner (up, true);
        oversampling.processSamplesDown (block);
    }
}

void KVOverSamplingProcessor::process (int n, float* const* ch)
{
    for (int at = 0; at < n; at += 512)
    {
        float* channels[2] = { ch[0] + at, ch[1] + at };
        juce::dsp::AudioBlock<float> block (channels, 2, (size_t) std::min (512, n - at));
        auto up = oversampling.processSamplesUp (block);
        runInner (up, false);
        oversampling.processSamplesDown (block);
    }
}

void KVOverSamplingProcessor::setSampleRate (float fs)
{
    if (std::abs (fs - sampleRate) > 1.1920929e-7f)
    {
        sampleRate = fs;
        inner->setSampleRate (4.0f * fs);
    }
    reset();
}

void KVOverSamplingProcessor::reset()
{
    oversampling.reset();
    inner->reset();
}

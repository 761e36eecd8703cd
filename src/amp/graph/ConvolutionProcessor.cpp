#include "amp/graph/ConvolutionProcessor.h"

ConvolutionProcessor::ConvolutionProcessor (int chunk) : chunkSize (chunk) {}

void ConvolutionProcessor::loadInto (juce::dsp::Convolution& engine, const void* data, int numBytes)
{
    engine.loadImpulseResponse (data, (size_t) numBytes, juce::dsp::Convolution::Stereo::yes,
                                juce::dsp::Convolution::Trim::no, 0, juce::dsp::Convolution::Normalise::yes);
}

void ConvolutionProcessor::run (juce::dsp::Convolution& engine, int chunk, int n, float* const* channels, int numChannels)
{
    for (int at = 0; at < n; at += chunk)
    {
        const int size = std::min (chunk, n - at);
        float* const part[2] = { channels[0] + at, numChannels > 1 ? channels[1] + at : nullptr };
        juce::dsp::AudioBlock<float> block (part, (size_t) numChannels, (size_t) size);
        engine.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

void ConvolutionProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    convolution.reset();
    convolution.prepare (spec);
    chunkSize = (int) spec.maximumBlockSize;
}

void ConvolutionProcessor::load (const void* data, int numBytes)
{
    impulseData = data;
    impulseBytes = numBytes;
    reload();
}

void ConvolutionProcessor::reload()
{
    if (impulseData == nullptr)
        return;
    loadInto (convolution, impulseData, impulseBytes);
    ++loads;
}

void ConvolutionProcessor::process (int n, float* samples)
{
    float* const channels[1] = { samples };
    run (convolution, chunkSize, n, channels, 1);
}

void ConvolutionProcessor::process (int n, float* const* channels)
{
    run (convolution, chunkSize, n, channels, 2);
}

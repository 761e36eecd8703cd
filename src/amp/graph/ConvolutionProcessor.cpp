#include "amp/graph/ConvolutionProcessor.h"

#include "fx/PartitionedConvolver.h"

#include <juce_audio_formats/juce_audio_formats.h>

ConvolutionProcessor::ConvolutionProcessor (int chunk)
    : convolution (std::make_unique<juce::dsp::Convolution>()), chunkSize (chunk)
{
}

juce::MemoryBlock ConvolutionProcessor::scaledImage (const void* data, int numBytes)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) std::max (0, numBytes), false), true));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0)
        return juce::MemoryBlock (data, (size_t) std::max (0, numBytes));

    juce::AudioBuffer<float> recorded ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&recorded, 0, recorded.getNumSamples(), 0, true, true);
    // Scaled as the effects' reverb scales its rooms, at the response's own rate.
    const auto response = PartitionedConvolver::prepareResponse (recorded, reader->sampleRate, reader->sampleRate);

    juce::MemoryBlock image;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::MemoryOutputStream (image, false), reader->sampleRate,
                             (unsigned int) response.getNumChannels(), 32, {}, 0));
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (response, 0, response.getNumSamples()))
        return juce::MemoryBlock (data, (size_t) std::max (0, numBytes));
    writer.reset();   // completes the image
    return image;
}

void ConvolutionProcessor::loadInto (juce::dsp::Convolution& engine, const void* data, int numBytes)
{
    // Unnormalised, the engine brings a response to its rate scaled by the
    // ratio of the rates, which keeps the level it has at its own rate (the
    // response holds that many more frames of the same values). Normalised
    // there instead, the same energy spread over more frames played louder
    // at higher rates.
    engine.loadImpulseResponse (data, (size_t) numBytes, juce::dsp::Convolution::Stereo::yes,
                                juce::dsp::Convolution::Trim::no, 0, juce::dsp::Convolution::Normalise::no);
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

juce::dsp::ProcessSpec ConvolutionProcessor::engineSpec (juce::dsp::ProcessSpec spec) const
{
    if (hostBlock > 0)
        spec.maximumBlockSize = (juce::uint32) std::min (longPartition, juce::nextPowerOfTwo (std::max (16, hostBlock)));
    return spec;
}

void ConvolutionProcessor::prepare (const juce::dsp::ProcessSpec& spec)
{
    requestedSpec = spec;
    preparedSpec = engineSpec (spec);
    const bool wantsShortHead = (int) preparedSpec.maximumBlockSize < longPartition;
    if (wantsShortHead != shortHead)
    {
        // A layout is chosen at construction: a new engine, given the
        // current response before it is prepared, so that it plays it from
        // the first block.
        shortHead = wantsShortHead;
        convolution = shortHead ? std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { longPartition })
                                : std::make_unique<juce::dsp::Convolution>();
        if (impulseData != nullptr)
            loadInto (*convolution, impulseData, impulseBytes);
    }
    convolution->reset();
    convolution->prepare (preparedSpec);
    loadedSincePrepare = false;
    chunkSize = (int) preparedSpec.maximumBlockSize;
}

void ConvolutionProcessor::setHostBlockSize (int frames)
{
    if (frames == hostBlock)
        return;
    hostBlock = std::max (0, frames);
    if (requestedSpec.sampleRate <= 0.0 || engineSpec (requestedSpec).maximumBlockSize == preparedSpec.maximumBlockSize)
        return;
    reload();
    prepare (requestedSpec);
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
    loadInto (*convolution, impulseData, impulseBytes);
    loadedSincePrepare = true;
    ++loads;
}

void ConvolutionProcessor::settle()
{
    if (loadedSincePrepare && requestedSpec.sampleRate > 0.0)
        prepare (requestedSpec);
}

void ConvolutionProcessor::process (int n, float* samples)
{
    float* const channels[1] = { samples };
    run (*convolution, chunkSize, n, channels, 1);
}

void ConvolutionProcessor::process (int n, float* const* channels)
{
    run (*convolution, chunkSize, n, channels, 2);
}

#include "engine/SRCWrapper.h"
#include "engine/KVInstrument.h"

SRCWrapper::SRCWrapper (KVInstrument* inst, std::unique_ptr<WavSRC> chain, int chunk)
    : src (std::move (chain)), instrument (inst), chunkFrames (chunk),
      active (src->getEngineRate() != src->getHostRate())
{
    if (active)
    {
        work0.assign ((size_t) src->getMaxEngineFrames(), 0.0f);
        work1.assign ((size_t) src->getMaxEngineFrames(), 0.0f);
    }
}

void SRCWrapper::processMono (juce::AudioBuffer<float>& buffer, int startFrame, int engineFrames, int hostFrames)
{
    juce::ignoreUnused (hostFrames);
    float* engine[1] = { work0.data() };
    instrument->processAudio (engine, 1, engineFrames);

    const float* in[1] = { work0.data() };
    float* out[1] = { buffer.getWritePointer (0, startFrame) };
    src->process (in, 1, out);
}

void SRCWrapper::processStereo (juce::AudioBuffer<float>& buffer, int startFrame, int engineFrames, int hostFrames)
{
    juce::ignoreUnused (hostFrames);
    float* engine[2] = { work0.data(), work1.data() };
    instrument->processAudio (engine, 2, engineFrames);

    juce::ScopedNoDenormals noDenormals;
    const float* in[2] = { work0.data(), work1.data() };
    float* out[2] = { buffer.getWritePointer (0, startFrame), buffer.getWritePointer (1, startFrame) };
    src->process (in, 2, out);
}

void SRCWrapper::processBlock (juce::AudioBuffer<float>& buffer)
{
    const int numChannels = buffer.getNumChannels();
    const int total = buffer.getNumSamples();
    for (int start = 0; start < total; start += chunkFrames)
    {
        const int hostFrames = std::min (chunkFrames, total - start);
        const int engineFrames = src->computeFrameCounts (hostFrames);
        if (numChannels == 1)
            processMono (buffer, start, engineFrames, hostFrames);
        else
            processStereo (buffer, start, engineFrames, hostFrames);
    }
}

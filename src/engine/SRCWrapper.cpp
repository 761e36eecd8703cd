/*
 * Splits a host block into chunks, has the instrument render the engine frames each chunk needs
 * into work buffers, and converts them into the host buffer. For each chunk computeFrameCounts
 * must come first, since the chain's process uses the counts it stored. Running totals of host and
 * engine frames relate the two time lines between blocks.
 */
#include "engine/SRCWrapper.h"
#include "engine/KVInstrument.h"

SRCWrapper::SRCWrapper (KVInstrument* inst, std::unique_ptr<WavSRC> chain, int chunk)
    : src (std::move (chain)), instrument (inst), chunkFrames (chunk),
      active (src->getEngineRate() != src->getHostRate())
{
    // The work buffers are sized only when the rates differ, so the process calls need an active
    // wrapper.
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

    // Flushing denormals to zero spares the recursive filters slow arithmetic as their state
    // decays towards silence.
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
        hostFramesDone += hostFrames;
        engineFramesDone += engineFrames;
        if (numChannels == 1)
            processMono (buffer, start, engineFrames, hostFrames);
        else
            processStereo (buffer, start, engineFrames, hostFrames);
    }
}

double SRCWrapper::engineLeadSeconds() const
{
    if (! active)
        return 0.0;
    // Whole frame counts times the rates stay exact however long the session.
    const auto engineRate = (int64_t) src->getEngineRate(), hostRate = (int64_t) src->getHostRate();
    // At 48000 to 96000 Hz, after 3 host frames made from 2 engine frames, the lead is 2 / 48000 -
    // 3 / 96000 seconds, one host frame.
    return (double) (engineFramesDone * hostRate - hostFramesDone * engineRate) / (double) (engineRate * hostRate);
}

int SRCWrapper::engineFrameFor (int hostFrame) const
{
    if (! active)
        return hostFrame;
    // Counted from the start of play, the frame is the same whatever blocks
    // came before: ceil ((host frames + hostFrame) x engine rate / host rate).
    const auto engineRate = (int64_t) src->getEngineRate(), hostRate = (int64_t) src->getHostRate();
    // In that same state hostFrame 2 gives 5 x 48000 - 2 x 96000 = 48000, which rounds up to
    // engine frame 1. A negative value means the converter already made that host frame, so the
    // event acts at frame 0.
    const int64_t ahead = (hostFramesDone + hostFrame) * engineRate - engineFramesDone * hostRate;
    return ahead <= 0 ? 0 : (int) ((ahead + hostRate - 1) / hostRate);
}

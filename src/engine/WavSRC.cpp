/*
 * Picks the engine rate and the conversion stages for a host rate, then runs engine frames through
 * them in order. computeFrameCounts walks the chain from the host end back to the engine and
 * stores each stage's output count; process walks it forwards with those counts. Each process
 * therefore needs a fresh computeFrameCounts before it, for at most chunkFrames host frames, which
 * is what the stage buffers are sized for.
 */
#include "engine/WavSRC.h"
#include "engine/PolyphaseDecimator.h"
#include "engine/TwoXInterpolator.h"

#include <algorithm>

// Interleaved for the decimator, which deals them out by index: phase 0 gets 0.1108 and 0.6428,
// phase 1 the other two, the same pairs as TwoXInterpolator's paths.
const std::vector<float> WavSRC::coefficients2x_ = { 0.1108f, 0.3651f, 0.6428f, 0.8853f };

bool WavSRC::isSupportedHostRate (int rate)
{
    switch (rate)
    {
        case 32000: case 44100: case 48000: case 64000:
        case 88200: case 96000: case 176400: case 192000:
            return true;
        default:
            return false;
    }
}

void WavSRC::addTwoX()
{
    stages.push_back (std::make_unique<TwoXInterpolator>());
}

void WavSRC::addTwoThirds (int rateAfterStage)
{
    // The low-pass runs on the doubled stream: twice the stage's input rate.
    const int inputRate = rateAfterStage * 3 / 2;
    // A 32000 Hz output means 48000 Hz in, so the low-pass is designed for 96000 Hz.
    auto filter = std::make_shared<SRCFilter> ((float) (inputRate * 2));
    stages.push_back (std::make_unique<PolyphaseDecimator> (2, 3, coefficients2x_, filter));
}

WavSRC::WavSRC (int newHostRate, int chunkFrames) : hostRate (newHostRate)
{
    switch (hostRate)
    {
        case 88200:  engineRate = 44100; addTwoX(); break;
        case 176400: engineRate = 44100; addTwoX(); addTwoX(); break;
        case 96000:  engineRate = 48000; addTwoX(); break;
        case 192000: engineRate = 48000; addTwoX(); addTwoX(); break;
        case 32000:  engineRate = 48000; addTwoThirds (32000); break;
        // Doubling comes first: 48000 to 96000, then two thirds of that is 64000.
        case 64000:  engineRate = 48000; addTwoX(); addTwoThirds (64000); break;
        default:     engineRate = hostRate; break;
    }

    // Stage buffers hold the largest output of their stage for one chunk;
    // the engine's frame bound is worked out from a chain at phase 0 and 1
    // alike by asking for one more host frame than a chunk.
    int frames = chunkFrames + 1;
    for (int k = (int) stages.size() - 1; k >= 0; --k)
    {
        // For 192000 Hz and 512-frame chunks, 513 gives 257 + 1 = 258 frames between the stages,
        // and 258 gives 129 + 1 = 130 engine frames.
        frames = stages[(size_t) k]->getExpectedInputNumber (frames) + 1;
        if (k > 0)
            for (auto& channel : stageBuffers[(size_t) k - 1])
                channel.assign ((size_t) frames, 0.0f);
    }
    maxEngineFrames = stages.empty() ? chunkFrames : frames;
}

int WavSRC::computeFrameCounts (int hostFrames)
{
    const int last = (int) stages.size() - 1;
    if (last < 0)
        return hostFrames;

    // At 192000 Hz with nothing pending, 512 host frames need 256 from the first stage and 128
    // from the engine. The queries leave the stages' state unchanged.
    stageFrames[(size_t) last] = hostFrames;
    for (int k = last; k >= 1; --k)
        stageFrames[(size_t) k - 1] = stages[(size_t) k]->getExpectedInputNumber (stageFrames[(size_t) k]);
    engineFrames = stages[0]->getExpectedInputNumber (stageFrames[0]);
    return engineFrames;
}

void WavSRC::process (const float** in, int numChannels, float** hostOut)
{
    const int numStages = (int) stages.size();
    int inFrames = engineFrames;
    const float* source[2] = { in[0], numChannels > 1 ? in[1] : in[0] };

    // With no stages the loop does not run and hostOut stays unwritten.
    for (int k = 0; k < numStages; ++k)
    {
        const bool lastStage = k == numStages - 1;
        float* target[2];
        if (lastStage)
        {
            target[0] = hostOut[0];
            target[1] = numChannels > 1 ? hostOut[1] : hostOut[0];
        }
        else
        {
            target[0] = stageBuffers[(size_t) k][0].data();
            target[1] = stageBuffers[(size_t) k][1].data();
        }

        if (numChannels > 1)
            stages[(size_t) k]->interpolate (source, inFrames, target, stageFrames[(size_t) k]);
        else
            stages[(size_t) k]->interpolate (source[0], inFrames, target[0], stageFrames[(size_t) k]);

        inFrames = stageFrames[(size_t) k];
        source[0] = target[0];
        source[1] = target[1];
    }
}

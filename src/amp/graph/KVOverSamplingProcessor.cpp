#include "amp/graph/KVOverSamplingProcessor.h"

#include <algorithm>
#include <cmath>

KVOverSamplingProcessor::KVOverSamplingProcessor (AmpProcessor* innerNode) : inner (innerNode)
{
    addSubProcessor (inner);
    first.prepare (512);
    second.prepare (1024);
    inner->setSampleRate (4.0f * 44100.0f);
}

void KVOverSamplingProcessor::runInner (float* const* channels, int total, bool mono)
{
    for (int at = 0; at < total; at += 512)
    {
        const int n = std::min (512, total - at);
        if (mono)
            inner->process (n, channels[0] + at);
        else
        {
            float* const ch[2] = { channels[0] + at, channels[1] + at };
            inner->process (n, ch);
        }
    }
}

void KVOverSamplingProcessor::process (int n, float* samples)
{
    // The stages are prepared for 512 samples; longer calls go in pieces.
    // The mono path runs the first channel through the outer stage; the
    // inner stage runs both channels of the outer one's buffer, the second
    // holding what the last call left there, so that a node played mono and
    // stereo in turn sounds as it always has.
    for (int at = 0; at < n; at += 512)
    {
        const int m = std::min (512, n - at);
        first.upMono (samples + at, m);
        second.upStereo (first.getBuffer (0), first.getBuffer (1), 2 * m);
        float* const up[1] = { second.getBuffer (0) };
        runInner (up, 4 * m, true);
        second.downStereo (first.getBuffer (0), first.getBuffer (1), 2 * m);
        first.downMono (samples + at, m);
    }
}

void KVOverSamplingProcessor::process (int n, float* const* ch)
{
    for (int at = 0; at < n; at += 512)
    {
        const int m = std::min (512, n - at);
        first.upStereo (ch[0] + at, ch[1] + at, m);
        second.upStereo (first.getBuffer (0), first.getBuffer (1), 2 * m);
        float* const up[2] = { second.getBuffer (0), second.getBuffer (1) };
        runInner (up, 4 * m, false);
        second.downStereo (first.getBuffer (0), first.getBuffer (1), 2 * m);
        first.downStereo (ch[0] + at, ch[1] + at, m);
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
    first.reset();
    second.reset();
    inner->reset();
}

/*
 * Maps a voice position to a preloaded frame so that playback jumps from skipStart to resumeFrame
 * through a precomputed crossfade. setSampleRate must run first, since it allocates the fade that
 * setUp fills for a note and getSample looks up. Source reads go through readHeadFrame, which
 * leaves its outputs alone when the frame is not held.
 */
#include "engine/SkipInHeadBuffer.h"
#include "engine/KVSample.h"

#include <algorithm>

SkipInHeadBuffer::SkipInHeadBuffer (int frames, KVDSVoice* owner) : blockFrames (frames), voice (owner)
{
}

void SkipInHeadBuffer::setSampleRate (int rate)
{
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    crossfadeFrames = (int) (rate * 0.05);
    // One block holds both channels, left half first: at 48000 Hz the fade is 2400 frames, so 4800
    // floats.
    crossfadeMemory = std::make_unique<ZeroedPages> (2 * (size_t) std::max (0, crossfadeFrames) * sizeof (float));
    crossfadeLeft = crossfadeMemory->floats();
    crossfadeRight = crossfadeLeft + crossfadeFrames;
    fadeCurve.assign ((size_t) crossfadeFrames, 0.0f);
    for (int k = 0; k < crossfadeFrames; ++k)
        fadeCurve[(size_t) k] = crossfadeFrames > 1 ? (float) k / (float) (crossfadeFrames - 1) : 1.0f;
}

void SkipInHeadBuffer::readHeadFrame (const KVSample* s, int frames, unsigned long long f, float* left, float* right)
{
    if (s == nullptr || frames <= 0 || s->reader.channels <= 0)
        return;
    // Block 0 is the head and block n is cueBuffers[n - 1]: with 1000 frames per block, frame 2500
    // is offset 500 of cueBuffers[1].
    const auto block = f / (unsigned long long) frames;
    const auto offset = f % (unsigned long long) frames;
    const KVFrameBlock* data = nullptr;
    if (block == 0)
        data = &s->headBuffer;
    else if (block <= s->cueBuffers.size())
        data = &s->cueBuffers[(size_t) block - 1];
    else
        return;

    const auto channels = (unsigned long long) s->reader.channels;
    const auto limit = s->isStreamed ? (unsigned long long) s->bufferFrames : (unsigned long long) s->reader.numFrames;
    if (offset >= limit || (offset + 1) * channels > data->size())
        return;
    if (channels == 2)
    {
        *left = (*data)[(size_t) (2 * offset)];
        *right = (*data)[(size_t) (2 * offset + 1)];
    }
    else
    {
        *left = *right = (*data)[(size_t) offset];
    }
}

void SkipInHeadBuffer::setUp (KVSample* s, uint64_t start, uint64_t end)
{
    skipStart = start;
    // The fade finishes at the skip's end: with 2400 fade frames, start 10000 and end 30000,
    // reading resumes at 27600 and position 12400 lands on frame 30000.
    resumeFrame = end >= (uint64_t) crossfadeFrames ? end - (uint64_t) crossfadeFrames : 0;
    sample = s;
    beforeJump = true;
    active = ! (start == end || start >= resumeFrame || end < (uint64_t) crossfadeFrames);
    if (! active)
        return;

    // Declared outside the loop so that a frame not held repeats the last one read, or silence at
    // the start.
    float al = 0.0f, ar = 0.0f, bl = 0.0f, br = 0.0f;
    for (int k = 0; k < crossfadeFrames; ++k)
    {
        readHeadFrame (s, blockFrames, skipStart + (uint64_t) k, &al, &ar);
        readHeadFrame (s, blockFrames, resumeFrame + (uint64_t) k, &bl, &br);
        const float c = fadeCurve[(size_t) k];
        crossfadeLeft[(size_t) k] = c * bl + (1.0f - c) * al;
        crossfadeRight[(size_t) k] = c * br + (1.0f - c) * ar;
    }
}

void SkipInHeadBuffer::getSample (unsigned long long f, float* left, float* right) const
{
    const auto fade = (unsigned long long) crossfadeFrames;
    auto crossfade = [this, left, right] (unsigned long long k)
    {
        *left = crossfadeLeft[(size_t) k];
        *right = crossfadeRight[(size_t) k];
    };

    if (beforeJump)
    {
        if (f < skipStart)
            readHeadFrame (sample, blockFrames, f, left, right);
        else if (f < skipStart + fade)
            crossfade (f - skipStart);
        else
            readHeadFrame (sample, blockFrames, f - skipStart + resumeFrame, left, right);
        return;
    }
    // Here positions count as they do after the jump, so earlier ones map back: with start 10000
    // and resume 27600, position 27500 reads frame 9900. A result before frame 0 wraps to a huge
    // unsigned value, which readHeadFrame rejects.
    if (f < resumeFrame)
        readHeadFrame (sample, blockFrames, f - resumeFrame + skipStart, left, right);
    else if (f < resumeFrame + fade)
        crossfade (f - resumeFrame);
    else
        readHeadFrame (sample, blockFrames, f, left, right);
}

#include "engine/KVMemoryVoice.h"
#include "engine/KVInstrument.h"
#include "engine/KVInterpolator.h"
#include "engine/KVSample.h"

#include <algorithm>
#include <cmath>

void KVMemoryVoice::processFrameHelper (double pos, float* left, float* right)
{
    const auto i = (unsigned long long) pos;
    const double t = pos - (double) i;
    if (std::abs (t) < 2.220446049250313e-16)
        getAudioSamples (i, left, right);
    else if (! active || sample == nullptr || ! resampleInside (i, (float) t, left, right))
        resample (i, (float) t, left, right);
}

unsigned long long KVMemoryVoice::heldFrames() const
{
    if (sample == nullptr || sample->reader.channels <= 0)
        return 0;
    const auto inBuffer = (unsigned long long) sample->headBuffer.size() / (unsigned long long) sample->reader.channels;
    const auto limit = sample->isStreamed ? (unsigned long long) sample->bufferFrames
                                          : (unsigned long long) sample->reader.numFrames;
    // Never past the frames actually held, whatever the take claims.
    return std::min (inBuffer, limit);
}

inline bool KVMemoryVoice::resampleInside (unsigned long long i, float t, float* left, float* right)
{
    // Away from the take's ends the four frames are read straight from the
    // held frames; resample's general path reads the same values one by one.
    const int stride = sample->reader.channels;
    const auto end = (unsigned long long) sample->reader.numFrames;
    if (! (i > 0 && i + 2 < end && i + 2 < heldFrames() && (stride == 1 || stride == 2)))
        return false;
    const float* p = sample->headBuffer.data() + (size_t) (i - 1) * (size_t) stride;
    // Many voices read many takes at once, more streams than the hardware
    // follows: ask for the frames a few cache lines ahead.
    __builtin_prefetch (p + 64);
    if (stride == 2)
    {
        *left = KVInterpolator::interpolate (p[0], p[2], p[4], p[6], t);
        *right = KVInterpolator::interpolate (p[1], p[3], p[5], p[7], t);
    }
    else
    {
        *left = *right = KVInterpolator::interpolate (p[0], p[1], p[2], p[3], t);
    }
    return true;
}

void KVMemoryVoice::getAudioSamples (unsigned long long i, float* left, float* right)
{
    if (! active || sample == nullptr || i >= heldFrames())
        return;
    const float* frames = sample->headBuffer.data();
    if (sample->reader.channels == 2)
    {
        *left = frames[2 * i];
        *right = frames[2 * i + 1];
    }
    else
    {
        *left = *right = frames[i];
    }
}

void KVMemoryVoice::resample (unsigned long long i, float t, float* left, float* right)
{
    if (! active || sample == nullptr)
        return;
    const auto end = (unsigned long long) sample->reader.numFrames;
    const int channels = sample->reader.channels == 2 ? 2 : 1;

    if (resampleInside (i, t, left, right))
        return;

    auto frame = [this, channels] (unsigned long long f, int ch)
    {
        float l = 0.0f, r = 0.0f;
        getAudioSamples (f, &l, &r);
        return ch == 0 || channels == 1 ? l : r;
    };

    for (int ch = 0; ch < channels; ++ch)
    {
        const float y0 = frame (i, ch);
        const float ym1 = i > 0 ? frame (i - 1, ch) : 0.0f;
        float out;
        if (i + 2 == end)
            out = y0 + (frame (i + 1, ch) - y0) * t;
        else if (i + 1 == end)
            out = y0 + (y0 - ym1) * t;
        else
            out = KVInterpolator::interpolate (ym1, y0, frame (i + 1, ch), frame (i + 2, ch), t);
        (ch == 0 ? *left : *right) = out;
    }
    if (channels == 1)
        *right = *left;
}

int KVMemoryVoice::renderRun (float* left, float* right, int frames)
{
    return runOf (*this, left, right, frames, [this] (const RunConstants& run, float* l, float* r, int n)
    {
        // Away from the take's ends (as in resampleInside) the frames come
        // straight from the held frames and only the step moves the position.
        if (sample == nullptr)
            return 0;
        const double last = (double) std::min ((unsigned long long) sample->reader.numFrames, heldFrames());
        return arrayFrames (*this, run, sample->headBuffer.data(), sample->reader.channels, 0, 1.0, last - 2.0, l, r,
                            n);
    });
}

#include "engine/KVDSVoice.h"
#include "engine/KVDSHelper.h"
#include "engine/KVInstrument.h"
#include "engine/KVInterpolator.h"
#include "engine/KVSample.h"
#include "plugin/KVPluginExtAPI.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace
{
// Buffers hold up to two interleaved channels whatever the instrument says,
// so a stereo take can never write past them.
constexpr int bufferChannels = 2;
constexpr int suspendedWaitLimitMs = 100;
constexpr int prefetchFloats = 64;   // four cache lines ahead of the frame played
} // namespace

KVDSVoice::KVDSVoice (KVInstrument* inst, Listener* voiceListener, int numChannels, int frames)
    : KVVoice (inst, voiceListener), bufferFrames (std::max (1, frames)), owner (inst),
      channels (juce::jlimit (1, 2, numChannels))
{
    const auto floats = (size_t) bufferFrames * bufferChannels;
    // The pages of a voice that never plays are never touched, so building a
    // large pool costs neither time filling memory with zeros nor memory.
    bufferMemory = std::make_unique<ZeroedPages> (2 * floats * sizeof (float));
    buffers[0] = bufferMemory->floats();
    buffers[1] = buffers[0] + floats;
    bufferFloats = floats;
    owner->streamMemoryMB += 2.0f * (float) (floats * sizeof (float)) / 1048576.0f;
    skip = std::make_unique<SkipInHeadBuffer> (bufferFrames, this);
    skip->setSampleRate (inst->voiceRate.load());
}

KVDSVoice::~KVDSVoice()
{
    closeStreamFile();
    owner->streamMemoryMB -= 2.0f * (float) (bufferFloats * sizeof (float)) / 1048576.0f;
}

bool KVDSVoice::prepare (KVSample* newSample, VoiceConfig& newConfig, KVEnvelopeConfig& newEnvelope, int type, int index)
{
    {
        const juce::SpinLock::ScopedLockType lock (streamLock);
        if (! KVVoice::prepare (newSample, newConfig, newEnvelope, type, index))
            return false;

        ++generation;
        steadyFrom = steadyUntil = 0.0;
        playingBuffer = -1;
        pendingMask = 0;
        // readPosition is a frame of the take; readEnd counts playback frames
        // (a looped take wraps, so they differ once the loop has turned). The
        // preloaded blocks hold bufferFrames playback frames each.
        // The take's head state is read once: the disk thread may move it on
        // (its store publishes the head and preloadEnd read below).
        const int head = sample->headState;
        const auto heldFrames = head == 1 ? (uint64_t) 0
                                          : (uint64_t) (1 + sample->cueBuffers.size()) * (uint64_t) bufferFrames;
        streamStart = (double) heldFrames - (double) config.frameOffset;
        readPosition.store (sample->preloadEnd);
        readEnd.store (heldFrames);
        currentBlock = config.startBlock;
        // The stream buffers are not cleared: nothing reads one before its
        // requested fill has landed, and a fill writes every frame.

        if (head == 2)
            sample->headState = 3;
        if (head == 1)
            playingBuffer = 0;
        else if (heldFrames > 0)
            headFrame (heldFrames - 1, &previousFrame[0], &previousFrame[1]);

        std::memset (lookAhead, 0, sizeof (lookAhead));
        requestFill (0);
        requestFill (1);
        wantsFile = true;
        readFailed = false;
    }
    KVDSHelper::signal();

    skip->setUp (sample, config.skipStart, config.skipEnd);
    return true;
}

void KVDSVoice::requestFill (int b)
{
    pendingMask |= 1 << b;
    ++requestedFill[b];
}

const float* KVDSVoice::playingFrames() const
{
    if (playingBuffer < 0 || servedFill[playingBuffer].load (std::memory_order_acquire) != requestedFill[playingBuffer])
        return nullptr;
    return buffers[playingBuffer];
}

void KVDSVoice::onReset()
{
    steadyFrom = steadyUntil = 0.0;
    const juce::SpinLock::ScopedLockType lock (streamLock);
    ++generation;
    pendingMask = 0;
    wantsFile = false;
}

void KVDSVoice::headFrame (unsigned long long f, float* left, float* right) const
{
    SkipInHeadBuffer::readHeadFrame (sample, bufferFrames, f, left, right);
}

void KVDSVoice::updateVoicePos()
{
    position += increment;

    const bool offline = runOffline >= 0 ? runOffline != 0
                                         : owner->pluginApi != nullptr && owner->pluginApi->isHostNonRealtime();
    if (position >= steadyFrom && position < steadyUntil && sample->headState == steadyHeadState)
    {
        // Inside the window the full step below would only find the same
        // block and buffer again: only the offline wait remains.
        if (offline && position + (double) config.frameOffset >= (double) readEnd.load())
            waitForDiskOffline();
        return;
    }
    steadyFrom = steadyUntil = 0.0;

    if (skip->active && skip->beforeJump
        && (double) (skip->skipStart + (uint64_t) skip->crossfadeFrames) <= position + (double) config.frameOffset)
    {
        position += (double) (skip->resumeFrame - skip->skipStart);
        skip->beforeJump = false;
    }

    // Only a frame past what is read may wait (checked here, per frame, before the call).
    if (offline && sample != nullptr && position + (double) config.frameOffset >= (double) readEnd.load())
        waitForDiskOffline();

    if (position < 0.0 || sample == nullptr)
        return;

    const double frames = (double) bufferFrames;
    const int block = (int) (position / frames);
    currentBlock = config.startBlock + block;

    // The positions at which the step finds this block and buffer again,
    // a frame clear of each edge so that no rounding of the divisions above
    // and below can differ inside them; none while the head is still being
    // read, nor before a skip's jump.
    double from = (double) block * frames + 1.0, until = (double) (block + 1) * frames - 1.0;
    if (skip->active && skip->beforeJump)
        until = std::min (until, (double) (skip->skipStart + (uint64_t) skip->crossfadeFrames)
                                     - (double) config.frameOffset - 1.0);

    if (position < streamStart || sample->headState == 1)
    {
        if (sample->headState != 1)
            keepSteady (from, std::min (until, streamStart - 1.0));
        return;
    }

    int k;
    if (sample->headState == 2)
        k = block % 2;
    else
    {
        const int streamed = (int) ((position - streamStart) / frames);
        k = streamed % 2;
        from = std::max (from, streamStart + (double) streamed * frames + 1.0);
        until = std::min (until, streamStart + (double) (streamed + 1) * frames - 1.0);
    }
    from = std::max (from, streamStart + 1.0);
    if (k != playingBuffer)
    {
        if (playingBuffer != -1)
        {
            // The frame before the next buffer is needed even when nothing more
            // is read: the interpolation of its first frame uses it.
            // A buffer whose fill has not landed was played as silence.
            const int ch = std::max (1, sample->reader.channels);
            previousFrame[0] = previousFrame[1] = 0.0f;
            if (const float* data = playingFrames())
            {
                const float* last = data + (size_t) (bufferFrames - 1) * (size_t) ch;
                previousFrame[0] = last[0];
                previousFrame[1] = ch == 2 ? last[1] : last[0];
            }

            const bool readToEnd = (int64_t) readPosition.load() >= sample->info.endSamplePos && sample->info.useLoop == 0;
            if (! readToEnd)
            {
                {
                    const juce::SpinLock::ScopedLockType lock (streamLock);
                    requestFill (playingBuffer);
                }
                KVDSHelper::signal();
            }
        }
        playingBuffer = k;
    }
    keepSteady (from, until);
}

void KVDSVoice::keepSteady (double from, double until)
{
    if (from < until && position >= from && position < until)
    {
        steadyFrom = from;
        steadyUntil = until;
        steadyHeadState = sample->headState;   // another note of the take may change it
    }
}

void KVDSVoice::waitForDiskOffline()
{
    // Offline, a frame that is not read yet is waited for instead of played
    // as silence, but never without bound: a failed read or a disk thread that
    // stays suspended ends the voice, so an offline render cannot hang.
    auto behind = [this]
    {
        return position + (double) config.frameOffset >= (double) readEnd.load()
               && (int64_t) readPosition.load() < sample->info.endSamplePos;
    };
    if (sample == nullptr || ! behind())
        return;

    const auto start = std::chrono::steady_clock::now();
    while (behind())
    {
        bool failed;
        {
            const juce::SpinLock::ScopedLockType lock (streamLock);
            failed = readFailed;
        }
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
        const int limit = KVDSHelper::isSuspended() ? suspendedWaitLimitMs : offlineWaitLimitMs;
        if (failed || waited >= limit)
        {
            requestEnd();
            return;
        }
        KVDSHelper::signal();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

inline const float* KVDSVoice::contiguousFrames (unsigned long long& held) const
{
    // The frames getAudioSamples reads for this block when they lie in one
    // plain array: the buffer being played, or the preloaded block without a
    // skip. held counts the frames it really holds.
    const int ch = sample->reader.channels;
    if (ch < 1 || ch > 2)
        return nullptr;
    if (playingBuffer >= 0)
    {
        held = (unsigned long long) bufferFrames;
        return playingFrames();
    }
    if (skip->active || currentBlock < 0)
        return nullptr;
    const KVFrameBlock* data = nullptr;
    if (currentBlock == 0)
        data = &sample->headBuffer;
    else if ((size_t) currentBlock <= sample->cueBuffers.size())
        data = &sample->cueBuffers[(size_t) currentBlock - 1];
    else
        return nullptr;
    const auto limit = sample->isStreamed ? (unsigned long long) sample->bufferFrames
                                          : (unsigned long long) sample->reader.numFrames;
    held = std::min ({ limit, (unsigned long long) data->size() / (unsigned long long) ch,
                       (unsigned long long) bufferFrames });
    return data->data();
}

inline bool KVDSVoice::resampleInBlock (unsigned long long i, float t, float* left, float* right)
{
    // Inside a block the four frames around the position are read straight
    // from their array; resample's general path reads the same values one by one.
    unsigned long long held = 0;
    if (i == 0 || i + 2 >= (unsigned long long) bufferFrames)
        return false;
    const float* data = contiguousFrames (held);
    if (data == nullptr || i + 2 >= held)
        return false;
    const int ch = sample->reader.channels;
    const float* p = data + (size_t) (i - 1) * (size_t) ch;
    // Many voices read many streams at once, more than the hardware
    // follows: ask for the frames a few cache lines ahead.
    __builtin_prefetch (p + prefetchFloats);
    if (ch == 2)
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

void KVDSVoice::processFrameHelper (double pos, float* left, float* right)
{
    const auto whole = (unsigned long long) pos;
    const double t = pos - (double) whole;
    // A 32-bit remainder where the position allows it: the same value, a cheaper division.
    const auto i = whole <= 0xffffffffULL ? (unsigned long long) ((uint32_t) whole % (uint32_t) bufferFrames)
                                          : whole % (unsigned long long) bufferFrames;
    if (std::abs (t) < 2.220446049250313e-16)
        getAudioSamples (i, left, right);
    else if (sample == nullptr || ! resampleInBlock (i, (float) t, left, right))
        resample (i, (float) t, left, right);
}

void KVDSVoice::getAudioSamples (unsigned long long i, float* left, float* right)
{
    if (sample == nullptr)
        return;
    if (playingBuffer >= 0)
    {
        if (i >= (unsigned long long) bufferFrames)
            return;
        const float* data = playingFrames();
        if (data == nullptr)
        {
            // The disk is late: silence rather than frames being written.
            *left = *right = 0.0f;
            return;
        }
        const int ch = std::max (1, sample->reader.channels);
        const float* frame = data + (size_t) i * (size_t) ch;
        *left = frame[0];
        *right = ch == 2 ? frame[1] : frame[0];
        return;
    }
    const auto f = (unsigned long long) currentBlock * (unsigned long long) bufferFrames + i;
    if (skip->active)
        skip->getSample (f, left, right);
    else
        headFrame (f, left, right);
}

void KVDSVoice::getFutureSamples (float* left, float* right, int k)
{
    if (sample == nullptr)
        return;
    const int ch = std::max (1, sample->reader.channels);
    auto fromPair = [ch, left, right, k] (const float* pair)
    {
        *left = pair[k * ch];
        *right = ch == 2 ? pair[k * ch + 1] : pair[k * ch];
    };

    if (playingBuffer >= 0)
    {
        if (playingFrames() != nullptr)
            fromPair (lookAhead[playingBuffer]);
        else
            *left = *right = 0.0f;
        return;
    }
    if (skip->active && currentBlock != sample->info.cueSlotCount - 1)
    {
        skip->getSample ((unsigned long long) (currentBlock + 1) * (unsigned long long) bufferFrames + (unsigned long long) k,
                         left, right);
        return;
    }
    if (currentBlock == 0)
        fromPair (sample->headTail);
    else if (currentBlock > 0 && (size_t) currentBlock <= sample->cueTails.size())
        fromPair (sample->cueTails[(size_t) currentBlock - 1].data());
}

float KVDSVoice::frameOf (unsigned long long i, int channel) const
{
    float l = 0.0f, r = 0.0f;
    const_cast<KVDSVoice*> (this)->getAudioSamples (i, &l, &r);
    return channel == 0 ? l : r;
}

void KVDSVoice::resample (unsigned long long i, float t, float* left, float* right)
{
    if (sample == nullptr || resampleInBlock (i, t, left, right))
        return;
    const auto frames = (unsigned long long) bufferFrames;

    float beforeL = 0.0f, beforeR = 0.0f;
    if (i == 0)
    {
        if (playingBuffer >= 0)
        {
            beforeL = previousFrame[0];
            beforeR = previousFrame[1];
        }
        else if (currentBlock > 0)
        {
            // Block 0 has no frame before it: 0, as for a take read from memory.
            const auto f = (unsigned long long) currentBlock * frames - 1;
            if (skip->active)
                skip->getSample (f, &beforeL, &beforeR);
            else
                headFrame (f, &beforeL, &beforeR);
        }
    }

    float futureL[2] = {}, futureR[2] = {};
    if (i + 2 >= frames)
    {
        getFutureSamples (&futureL[0], &futureR[0], 0);
        getFutureSamples (&futureL[1], &futureR[1], 1);
    }

    const int channelsOut = std::max (1, sample->reader.channels) == 2 ? 2 : 1;
    for (int c = 0; c < channelsOut; ++c)
    {
        const float ym1 = i > 0 ? frameOf (i - 1, c) : (c == 0 ? beforeL : beforeR);
        const float y0 = frameOf (i, c);
        const float* future = c == 0 ? futureL : futureR;
        float y1, y2;
        if (i + 2 < frames)
        {
            y1 = frameOf (i + 1, c);
            y2 = frameOf (i + 2, c);
        }
        else if (i + 2 == frames)
        {
            y1 = frameOf (i + 1, c);
            y2 = future[0];
        }
        else
        {
            y1 = future[0];
            y2 = future[1];
        }
        (c == 0 ? *left : *right) = KVInterpolator::interpolate (ym1, y0, y1, y2, t);
    }
    if (channelsOut == 1)
        *right = *left;
}

void KVDSVoice::closeStreamFile()
{
    if (openedSample != nullptr)
    {
        openedSample->closeFileIfNeeded();
        openedSample = nullptr;
    }
}

void KVDSVoice::serveRequests()
{
    int mask;
    uint32_t gen, requests[2];
    KVSample* s;
    bool want;
    uint64_t r;
    {
        const juce::SpinLock::ScopedLockType lock (streamLock);
        mask = pendingMask;
        pendingMask = 0;
        gen = generation;
        requests[0] = requestedFill[0];
        requests[1] = requestedFill[1];
        s = sample;
        want = wantsFile;
        r = readPosition.load();
    }

    if (! want || s == nullptr)
    {
        closeStreamFile();
        return;
    }
    if (openedSample != s)
    {
        closeStreamFile();
        s->openFileIfNeeded();
        openedSample = s;
    }

    for (int b = 0; b < 2; ++b)
        if ((mask & (1 << b)) != 0)
            r = fillDSBuffer (b, s, r, gen, requests[b]);
}

uint64_t KVDSVoice::fillDSBuffer (int b, KVSample* s, uint64_t r, uint32_t gen, uint32_t request)
{
    const auto& info = s->info;
    const int ch = std::max (1, std::min (bufferChannels, s->reader.channels));
    const int headStateAtStart = s->headState;

    // The read goes straight into the buffer: the audio thread reads it only
    // once this fill is counted as served, and the disk thread is the only
    // writer. It writes every frame that lies in the take (silence where the
    // file cannot be read) and, wrapping at a loop's end, all of them; frames
    // past the take's end are silence.
    const auto frames = (uint64_t) bufferFrames;
    float* const dest = buffers[b];
    const uint64_t inTake = r < s->reader.numFrames ? std::min (frames, s->reader.numFrames - r) : 0;
    std::fill (dest + inTake * (uint64_t) ch, dest + frames * (uint64_t) ch, 0.0f);
    const uint64_t next = s->reader.readFrames (dest, r, frames, info.useLoop, info.loopStartPos, info.loopEndPos, true);
    const bool failed = next == r && (int64_t) r < info.endSamplePos;

    float tail[4] = {};
    if (s->reader.readFrames (tail, next, 2, info.useLoop, info.loopStartPos, info.loopEndPos, true) == next)
        std::fill (std::begin (tail), std::end (tail), 0.0f);

    const juce::SpinLock::ScopedLockType lock (streamLock);
    if (gen != generation)
        return next;   // the note ended or another started: this read is not its

    std::copy (std::begin (tail), std::end (tail), lookAhead[b]);
    servedFill[b].store (request, std::memory_order_release);   // before readEnd: a frame seen read is there
    readPosition.store (next);
    if (! failed)
        readEnd.store (readEnd.load() + (uint64_t) bufferFrames);   // one buffer of playback frames
    s->lastReadEnd = next;
    readFailed = readFailed || failed;

    // A take with nothing preloaded keeps its first read as its head, so
    // later notes start from memory.
    if (headStateAtStart == 1 && s->headBuffer.empty() && s->preloadEnd == 0 && ! failed)
    {
        s->headBuffer.assign (dest, dest + frames * (uint64_t) ch);
        std::copy (std::begin (tail), std::end (tail), s->headTail);   // the frames after it, for interpolation
        s->bufferFrames = bufferFrames;
        s->preloadEnd = next;
        s->headState = 2;
    }
    return next;
}

int KVDSVoice::renderRun (float* left, float* right, int frames)
{
    // The host says once per run whether it renders offline.
    runOffline = owner->pluginApi != nullptr && owner->pluginApi->isHostNonRealtime() ? 1 : 0;
    const int k = runOf (*this, left, right, frames, [this] (const RunConstants& run, float* l, float* r, int n)
                         { return steadyFrames (run, l, r, n); });
    runOffline = -1;
    return k;
}

int KVDSVoice::steadyFrames (const RunConstants& run, float* left, float* right, int frames)
{
    // The frames where a note spends most of its time: inside the block or
    // buffer being played (the steady window of updateVoicePos), where the
    // step finds the same block and buffer again and the four frames around
    // the position lie in one array.
    if (sample == nullptr || ! (position >= steadyFrom && position < steadyUntil) || steadyUntil > 4294967295.0)
        return 0;
    unsigned long long held = 0;
    const float* data = contiguousFrames (held);
    if (data == nullptr)
        return 0;
    const auto whole = (unsigned long long) position;
    const auto base = whole - whole % (unsigned long long) bufferFrames;
    const double from = std::max (steadyFrom, (double) base + 1.0);
    double until = std::min (steadyUntil, (double) base + (double) std::min (held, (unsigned long long) bufferFrames) - 2.0);
    // Another note of the take may change its head: the window then holds no more.
    if (sample->headState != steadyHeadState)
        return 0;
    // Offline, a frame not read yet is left to updateVoicePos to wait for:
    // the bound stays a little short of the frames read so far.
    if (runOffline == 1)
        until = std::min (until, (double) readEnd.load() - (double) config.frameOffset - 2.0);
    return arrayFrames (*this, run, data, sample->reader.channels, base, from, until, left, right, frames);
}

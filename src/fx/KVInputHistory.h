#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <vector>

/** The last frames a reverb's engine was fed, two channels, so that an engine
    built on another thread can be fed them before it takes over and so
    answer with the tail of what was played instead of starting from silence.

    One thread writes (the audio thread) without allocating or waiting; any
    thread reads. Every sample is an atomic and the count of frames written
    is published after them, so a reader never sees half a sample. A reader
    that falls more than the capacity behind reads newer frames in place of
    the ones it asked for: for warming an engine that only colours the tail,
    so no reader checks for it. Frames before the last clear read as silence. */
class KVInputHistory
{
public:
    /** Room for the given frames; empty. No block runs. */
    void setSize (int frames)
    {
        capacity = std::max (1, frames);
        for (auto& channel : samples)
            channel = std::vector<std::atomic<float>> ((size_t) capacity);
        written = 0;
        clearedAt = 0;
    }

    int getCapacity() const { return capacity; }

    /** Writer: appends n frames (a single channel is kept on both). */
    void write (const float* const* in, int channels, int n)
    {
        const juce::int64 start = written.load (std::memory_order_relaxed);
        for (int c = 0; c < 2; ++c)
        {
            const float* source = in[channels > 1 ? c : 0];
            auto& channel = samples[(size_t) c];
            auto at = (size_t) (start % capacity);
            for (int i = 0; i < n; ++i)
            {
                channel[at].store (source[i], std::memory_order_relaxed);
                if (++at == (size_t) capacity)
                    at = 0;
            }
        }
        written.store (start + n, std::memory_order_release);
    }

    /** Writer: what was written so far reads as silence from now on. */
    void clear() { clearedAt.store (written.load (std::memory_order_relaxed), std::memory_order_release); }

    /** Where the last clear left the frames written (any thread). */
    juce::int64 getClearedAt() const { return clearedAt.load (std::memory_order_acquire); }

    /** Frames written so far (any thread). */
    juce::int64 getWritten() const { return written.load (std::memory_order_acquire); }

    /** Any thread: frames [from, from + n) into two channels of dest from
        frame 0 (n at most the capacity, from + n at most getWritten()). */
    void read (juce::int64 from, int n, float* const* dest) const
    {
        const juce::int64 silentUpTo = clearedAt.load (std::memory_order_acquire);
        for (int c = 0; c < 2; ++c)
        {
            const auto& channel = samples[(size_t) c];
            auto at = (size_t) (from % capacity);
            for (int i = 0; i < n; ++i)
            {
                dest[c][i] = from + i < silentUpTo ? 0.0f : channel[at].load (std::memory_order_relaxed);
                if (++at == (size_t) capacity)
                    at = 0;
            }
        }
    }

private:
    std::array<std::vector<std::atomic<float>>, 2> samples;
    int capacity = 1;
    std::atomic<juce::int64> written { 0 };
    std::atomic<juce::int64> clearedAt { 0 };
};

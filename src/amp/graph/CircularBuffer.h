#pragma once

#include <atomic>

/** A delay line run as a ring: each sample is exchanged with the entry at the
    write index, so it leaves the line exactly delaySamples later.

    Threads: the delay may be changed from any thread (changeDelayTime,
    changeDelaySamples): the request is published atomically and taken over
    by the audio thread in beginBlock(), which never allocates: the storage
    is grown by resize()/reserve() on the owner's thread before playing, and
    a request beyond it is held at the storage size. changeSampleRate, reset,
    reserve and resize belong to the owner while the audio is stopped. */
class CircularBuffer
{
public:
    CircularBuffer (float sampleRate, float delaySeconds);
    virtual ~CircularBuffer() = default;

    /** Delay in seconds; 0 or less gives one sample. Any thread. */
    virtual void changeDelayTime (float seconds);
    /** Delay in samples as given (callers pass at least 1). Any thread. */
    virtual void changeDelaySamples (int samples);
    /** Owner's thread, audio stopped: re-derives the samples from the seconds. */
    virtual void changeSampleRate (float fs);

    /** Zeroes the storage and restarts at index 0; a pending request stays pending. */
    virtual void reset() = 0;
    /** Entries the storage holds in use (the largest delay taken over so far). */
    virtual int getActualSize() const = 0;
    /** Owner's thread: grows the storage to the requested delay (never shrinks)
        and takes the request over, restarting the ring at 0. */
    virtual void resize() = 0;
    /** Owner's thread: preallocates room for delays up to maxSamples so that
        later requests are taken over on the audio thread without allocating. */
    virtual void reserve (int maxSamples) = 0;

    /** Audio thread, at block start: takes over a pending delay request. */
    void beginBlock();

    int getDelaySamples() const { return delaySamples; }
    int getRequestedSamples() const { return requestedSamples.load(); }
    float getDelaySeconds() const { return delaySeconds.load(); }
    float getSampleRate() const { return sampleRate.load(); }
    bool isResizePending() const { return resizePending.load(); }

protected:
    /** Audio thread: storage entries available without allocating. */
    virtual int getCapacity() const = 0;
    /** Makes `samples` entries usable (new ones are zero); may allocate only
        when allowed. */
    virtual void growTo (int samples, bool mayAllocate) = 0;

    void takeOver (bool mayAllocate);

    int writeIndex = 0;      // audio thread
    int delaySamples = 0;    // ring length in use; audio thread

private:
    std::atomic<float> sampleRate;
    std::atomic<float> delaySeconds;
    std::atomic<int> requestedSamples { 0 };
    std::atomic<bool> resizePending { false };
};

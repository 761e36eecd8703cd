#pragma once

#include "shared/KVSemaphore.h"

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

/** A thread that does, in the order asked, the work a change must not do on
    the audio thread: building filter sets, gain tables, impulse responses
    and voices, and freeing what they replace. What it builds reaches the
    audio thread through each object's own lock-free hand-over.

    One producer posts at a time (the audio thread of one instance); posting
    never allocates or blocks: the job waits in a fixed ring and the worker
    is woken by a semaphore post. */
class KVBuildWorker : private juce::Thread
{
public:
    using Job = juce::dsp::FixedSizeFunction<48, void()>;
    static constexpr int capacity = 1024;

    KVBuildWorker();
    ~KVBuildWorker() override;

    /** The single producer: queues a job. False when the ring is full (the
        caller then does the work itself rather than lose it). */
    bool post (Job&& job);

    /** Any thread but the worker's and the audio thread: returns once every
        job posted before the call has run. */
    void waitUntilIdle();

    /** Runs what is still queued and ends the thread; later posts run at once
        on the caller's thread. Before the objects the jobs act on go away. */
    void stop();

private:
    void run() override;
    /** Runs the queued jobs; the number run. */
    int runQueued();

    juce::AbstractFifo fifo { capacity };
    std::array<Job, capacity> jobs;
    KVSemaphore wake;
    std::atomic<juce::int64> posted { 0 };     // jobs queued so far (producer)
    std::atomic<juce::int64> finished { 0 };   // jobs run so far (worker)
    std::atomic<bool> stopped { false };

    JUCE_DECLARE_NON_COPYABLE (KVBuildWorker)
};

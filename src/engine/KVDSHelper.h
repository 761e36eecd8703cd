#pragma once

#include "shared/KVSemaphore.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <cstdint>
#include <vector>

class KVInstrument;

/** Process-wide disk-streaming state: the instruments the disk thread serves,
    the lock of a disk pass, the suspension count, the wake-up semaphore and
    the thread itself. */
class KVDSHelper
{
public:
    /** Processor construction and destruction (message thread), under dsThreadLock_. */
    static void addInstrument (KVInstrument* instrument);
    static void removeInstrument (KVInstrument* instrument);
    static bool contains (const KVInstrument* instrument);
    static size_t getNumInstruments();

    /** Suspends the disk thread: waits for a running pass to end, so no voice
        is read or filled once this returns. Counted: each suspend needs its
        own resume, so one instance's load never ends another's suspension.
        Any thread but an audio thread. */
    static void suspend();
    static void resume();
    static bool isSuspended() { return suspendCount.load() > 0; }

    /** Suspends for its lifetime. */
    struct ScopedSuspend
    {
        ScopedSuspend() { suspend(); }
        ~ScopedSuspend() { resume(); }
        ScopedSuspend (const ScopedSuspend&) = delete;
        ScopedSuspend& operator= (const ScopedSuspend&) = delete;
    };

    /** Wakes the disk thread (any thread, the audio thread included: never waits). */
    static void signal();

    /** Starts the process-wide disk thread if it is not running (any thread). */
    static void startThread();

    /** Passes completed since start (any thread; for waiting on a fill). */
    static uint64_t getPassCount() { return passCount.load(); }

    static std::vector<KVInstrument*> insts_;    // guarded by dsThreadLock_
    static juce::CriticalSection dsThreadLock_;  // held by the disk thread for a whole pass

private:
    friend class KVDiskStreamThread;
    /** One pass over every voice of every instrument (disk thread). */
    static void runPass();

    static std::atomic<int> suspendCount;       // any thread
    static std::atomic<uint64_t> passCount;     // written by the disk thread
};

// The audio thread wakes the disk thread whenever a streamed voice moves on
// to its other buffer. That wake must never put the audio thread to sleep,
// however busy the disk thread is with waking and waiting again: a wake
// guarded by a lock the disk thread also takes made a block wait for the
// disk thread whenever it was preempted holding that lock.

#include "shared/KVSemaphore.h"
#include "support/AudioThreadSleeps.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST (DiskThreadWake, AWakeNeverSleepsAndEveryWakeIsServed)
{
    constexpr int blocks = 2000, wakesPerBlock = 500;
    KVSemaphore wake;
    std::atomic<int> served { 0 };
    std::thread diskThread ([&] {
        for (int i = 0; i < blocks * wakesPerBlock; ++i)
        {
            wake.wait();
            served.fetch_add (1);
        }
    });

    AudioThreadSleeps audioThread;
    for (int b = 0; b < blocks; ++b)
        audioThread.measure ([&] {
            for (int i = 0; i < wakesPerBlock; ++i)
                wake.signal();
        });
    diskThread.join();

    if (AudioThreadSleeps::countsTheProductsSleeps)
        EXPECT_EQ (audioThread.sleptBlocks, 0) << audioThread.describe();
    EXPECT_EQ (served.load(), blocks * wakesPerBlock);
}

/*
 * Runs posted jobs on one worker thread, in the order they were posted. post moves a job into the
 * ring and signals; run wakes and runQueued empties the ring, so a signal that finds it already
 * empty does no harm. The posted and finished counts let waitUntilIdle poll until the jobs counted
 * before its call are done.
 */
#include "shared/KVBuildWorker.h"


KVBuildWorker::KVBuildWorker()
    : juce::Thread ("Korvane builder")
{
    startThread (juce::Thread::Priority::normal);
}

KVBuildWorker::~KVBuildWorker()
{
    stop();
}

void KVBuildWorker::stop()
{
    if (stopped.exchange (true))
        return;
    signalThreadShouldExit();
    wake.signal();
    // Waits without a time limit: the worker must be gone before this thread drains the ring, or
    // two threads would read it at once.
    stopThread (-1);
    runQueued();   // whatever arrived while the thread ended
}

bool KVBuildWorker::post (Job&& job)
{
    if (stopped.load())
    {
        job();
        return true;
    }
    {
        const auto scope = fifo.write (1);   // the job is readable once this ends
        if (scope.blockSize1 + scope.blockSize2 < 1)
            return false;
        jobs[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = std::move (job);
    }
    posted.fetch_add (1);
    wake.signal();   // never waits
    return true;
}

int KVBuildWorker::runQueued()
{
    int count = 0;
    for (;;)
    {
        const auto scope = fifo.read (1);
        if (scope.blockSize1 + scope.blockSize2 < 1)
            return count;
        auto& job = jobs[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
        job();
        job = nullptr;   // what the job held is freed here too
        finished.fetch_add (1);
        ++count;
    }
}

void KVBuildWorker::run()
{
    while (! threadShouldExit())
    {
        wake.wait();
        runQueued();
    }
}

void KVBuildWorker::waitUntilIdle()
{
    const auto target = posted.load();
    while (finished.load() < target && ! stopped.load())
        juce::Thread::sleep (1);
}

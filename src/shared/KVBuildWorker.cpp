#include "shared/KVBuildWorker.h"

#include <cerrno>

KVBuildWorker::KVBuildWorker()
    : juce::Thread ("Korvane builder")
{
    sem_init (&wake, 0, 0);
    startThread (juce::Thread::Priority::normal);
}

KVBuildWorker::~KVBuildWorker()
{
    stop();
    sem_destroy (&wake);
}

void KVBuildWorker::stop()
{
    if (stopped.exchange (true))
        return;
    signalThreadShouldExit();
    sem_post (&wake);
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
    sem_post (&wake);   // a futex wake: never waits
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
        while (sem_wait (&wake) != 0 && errno == EINTR) {}
        runQueued();
    }
}

void KVBuildWorker::waitUntilIdle()
{
    const auto target = posted.load();
    while (finished.load() < target && ! stopped.load())
        juce::Thread::sleep (1);
}

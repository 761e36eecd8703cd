#include "engine/KVDSHelper.h"
#include "engine/KVDSVoice.h"
#include "engine/KVInstrument.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

std::vector<KVInstrument*> KVDSHelper::insts_;
juce::CriticalSection KVDSHelper::dsThreadLock_;
std::atomic<int> KVDSHelper::suspendCount { 0 };
std::atomic<uint64_t> KVDSHelper::passCount { 0 };

/** The disk-streaming thread: started once per process, stopped at exit. */
class KVDiskStreamThread
{
public:
    KVDiskStreamThread() : thread ([this] { run(); }) {}

    ~KVDiskStreamThread()
    {
        shouldExit_.store (true);
        diskEvent_.signal();
        if (thread.joinable())
            thread.join();
    }

    void run()
    {
        std::cerr << "diskStreamCallback started" << std::endl;
        while (! shouldExit_.load())
        {
            diskEvent_.wait();
            if (shouldExit_.load())
                break;
            KVDSHelper::runPass();
        }
        std::cerr << "diskStreamCallback exiting" << std::endl;
    }

    KVSemaphore diskEvent_;
    std::atomic<bool> shouldExit_ { false };
    std::thread thread;
};

namespace
{
std::once_flag threadStarted;
std::unique_ptr<KVDiskStreamThread> diskThread;   // set once, freed at process end
// What signal() reads: any thread signals (a loading thread may do so while
// the first instance starts the thread), so the thread is published once built.
std::atomic<KVDiskStreamThread*> startedThread { nullptr };

struct ThreadOwner
{
    ~ThreadOwner()
    {
        startedThread.store (nullptr);
        diskThread.reset();
    }
} threadOwner;
} // namespace

void KVDSHelper::startThread()
{
    std::call_once (threadStarted, []
    {
        diskThread = std::make_unique<KVDiskStreamThread>();
        startedThread.store (diskThread.get());
    });
}

void KVDSHelper::signal()
{
    if (auto* thread = startedThread.load())
        thread->diskEvent_.signal();
}

void KVDSHelper::suspend()
{
    // Taking the pass lock waits for a pass in progress; every later pass sees the count.
    const juce::ScopedLock lock (dsThreadLock_);
    suspendCount.fetch_add (1);
}

void KVDSHelper::resume()
{
    int count = suspendCount.load();
    while (count > 0 && ! suspendCount.compare_exchange_weak (count, count - 1))
    {
    }
    // Requests piled up while suspended are served by the next pass.
    signal();
}

void KVDSHelper::runPass()
{
    {
        const juce::ScopedLock lock (dsThreadLock_);
        if (suspendCount.load() == 0)
            for (auto* instrument : insts_)
                instrument->audioModule.serveDiskRequests();
    }
    passCount.fetch_add (1);
}

void KVDSHelper::addInstrument (KVInstrument* instrument)
{
    startThread();
    const juce::ScopedLock lock (dsThreadLock_);
    if (std::find (insts_.begin(), insts_.end(), instrument) == insts_.end())
        insts_.push_back (instrument);
}

void KVDSHelper::removeInstrument (KVInstrument* instrument)
{
    const juce::ScopedLock lock (dsThreadLock_);
    insts_.erase (std::remove (insts_.begin(), insts_.end(), instrument), insts_.end());
}

bool KVDSHelper::contains (const KVInstrument* instrument)
{
    const juce::ScopedLock lock (dsThreadLock_);
    return std::find (insts_.begin(), insts_.end(), instrument) != insts_.end();
}

size_t KVDSHelper::getNumInstruments()
{
    const juce::ScopedLock lock (dsThreadLock_);
    return insts_.size();
}

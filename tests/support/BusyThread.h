#pragma once

// A thread that does a page's work as fast as it can while the audio runs,
// for the tests and benchmarks that measure what that does to the blocks.

#include <atomic>
#include <functional>
#include <thread>

/** Runs `work` over and over on a thread of its own until stopped; counts its rounds. */
class BusyThread
{
public:
    explicit BusyThread (std::function<void (int)> w) : work (std::move (w))
    {
        thread = std::thread ([this] {
            while (running.load())
                work (rounds++);
        });
    }
    ~BusyThread() { stop(); }
    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }
    int rounds = 0;

private:
    std::function<void (int)> work;
    std::atomic<bool> running { true };
    std::thread thread;
};

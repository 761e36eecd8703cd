#pragma once

// A thread stopped wherever it stands, as a thread the scheduler preempted
// for long: inside a lock it holds, or not. Tests freeze a thread that takes
// what the audio thread takes and measure that the audio thread goes on.

#include <pthread.h>
#include <csignal>
#include <ctime>

#include <atomic>
#include <chrono>
#include <thread>

/** Freezes a thread wherever it stands (inside a post or not) until let go
    or for 20 ms: a signal whose handler waits, as a thread preempted for long. */
class ThreadFreezer
{
public:
    ThreadFreezer()
    {
        struct sigaction action {};
        action.sa_handler = &ThreadFreezer::holdStill;
        sigemptyset (&action.sa_mask);
        sigaction (SIGUSR2, &action, &previous);
    }
    ~ThreadFreezer() { sigaction (SIGUSR2, &previous, nullptr); }

    /** False when the thread did not stop in time (a checker that delays signals). */
    bool freeze (pthread_t thread)
    {
        holding = true;
        pthread_kill (thread, SIGUSR2);
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds (200);
        while (! frozen.load())
        {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    void letGo()
    {
        holding = false;
        while (frozen.load())
            std::this_thread::yield();
    }

private:
    static void holdStill (int)
    {
        // 20 ms at most: a thread that waits for the frozen one (a spin on
        // a lock it holds) cannot let it go, and must not wait for ever.
        frozen = true;
        const timespec pause { 0, 100000 };
        for (int i = 0; i < 200 && holding.load(); ++i)
            nanosleep (&pause, nullptr);
        frozen = false;
    }
    static inline std::atomic<bool> holding { false };
    static inline std::atomic<bool> frozen { false };
    struct sigaction previous {};
};

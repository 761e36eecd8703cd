#pragma once

// Stops a thread of the test's own at its next allocation and holds it there
// until the test lets it go: work that allocates under its locks (a build)
// can so be held in progress at a known point while another thread runs.
// Takes effect in the test executables whose allocation functions come from
// CountingAllocator.h; elsewhere the thread never stops (waitForStop fails).

#include <chrono>
#include <condition_variable>
#include <mutex>

class AllocationGate
{
public:
    /** The calling thread stops at its next allocation. */
    static void closeForThisThread() { closedHere() = true; }

    /** Waits until a thread has stopped at the gate; false after the timeout. */
    static bool waitForStop (std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock (state().mutex);
        return state().changed.wait_for (lock, timeout, [] { return state().stopped; });
    }

    /** Lets the stopped thread go on. */
    static void open()
    {
        {
            const std::lock_guard<std::mutex> lock (state().mutex);
            state().opened = true;
        }
        state().changed.notify_all();
    }

    /** Called by the replacement allocation functions before they allocate. */
    static void pass()
    {
        if (! closedHere())
            return;
        closedHere() = false;
        std::unique_lock<std::mutex> lock (state().mutex);
        state().stopped = true;
        state().changed.notify_all();
        state().changed.wait (lock, [] { return state().opened; });
        state().stopped = state().opened = false;
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool stopped = false, opened = false;
    };

    static State& state()
    {
        static State s;
        return s;
    }

    static bool& closedHere()
    {
        static thread_local bool closed = false;
        return closed;
    }
};

#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

/** A counting semaphore: every signal wakes one wait, none is lost. */
class KVSemaphore
{
public:
    /** Any thread; takes the mutex only for the increment. */
    void signal()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            ++count;
        }
        condition.notify_one();
    }

    void wait()
    {
        std::unique_lock<std::mutex> lock (mutex);
        condition.wait (lock, [this] { return count > 0; });
        --count;
    }

    /** False when the time ran out without a signal. */
    bool waitFor (int milliseconds)
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (! condition.wait_for (lock, std::chrono::milliseconds (milliseconds), [this] { return count > 0; }))
            return false;
        --count;
        return true;
    }

private:
    std::mutex mutex;
    std::condition_variable condition;
    long count = 0;
};

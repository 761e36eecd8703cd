#pragma once

#include <pthread.h>

/** A recursive mutex with priority inheritance: a parameter thread holding it
    runs at the audio thread's priority while the audio thread waits. The
    audio thread itself only ever calls try_lock and skips the guarded work
    when the lock is taken, so it never waits. Usable with std::lock_guard. */
class FxRecursiveMutex
{
public:
    FxRecursiveMutex()
    {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init (&attr);
        pthread_mutexattr_settype (&attr, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutexattr_setprotocol (&attr, PTHREAD_PRIO_INHERIT);
        pthread_mutex_init (&mutex, &attr);
        pthread_mutexattr_destroy (&attr);
    }
    ~FxRecursiveMutex() { pthread_mutex_destroy (&mutex); }

    FxRecursiveMutex (const FxRecursiveMutex&) = delete;
    FxRecursiveMutex& operator= (const FxRecursiveMutex&) = delete;

    void lock() { pthread_mutex_lock (&mutex); }
    bool try_lock() { return pthread_mutex_trylock (&mutex) == 0; }
    void unlock() { pthread_mutex_unlock (&mutex); }

private:
    pthread_mutex_t mutex;
};

#pragma once

#include <semaphore.h>

#include <cerrno>

/** A counting semaphore: every signal wakes one wait, none is lost. The
    audio thread signals it, so a signal takes no lock: a POSIX semaphore's
    post is an atomic increment and, only when a thread waits, a futex wake,
    neither of which ever waits. */
class KVSemaphore
{
public:
    KVSemaphore() { sem_init (&count, 0, 0); }
    ~KVSemaphore() { sem_destroy (&count); }
    KVSemaphore (const KVSemaphore&) = delete;
    KVSemaphore& operator= (const KVSemaphore&) = delete;

    /** Any thread, the audio thread included. */
    void signal() { sem_post (&count); }

    void wait()
    {
        while (sem_wait (&count) != 0 && errno == EINTR)
        {
        }
    }

private:
    sem_t count;
};

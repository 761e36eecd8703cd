/*
 * Passes requests to a worker thread and copies back by numbers kept under one lock: request()
 * raises requested, takeRequest() sets taken to it, run() marks the copy finished and
 * handleAsyncUpdate() marks it delivered on the message thread. The number is checked against
 * requested both after the copy is made and before delivery, since a new request can come at
 * either point.
 */
#include "ui/pages/fx/ResponseCopyWorker.h"

ResponseCopyWorker::ResponseCopyWorker (KVReverbV1& r, Delivery d)
    : juce::Thread ("Korvane reverb picture"), reverb (r), deliver (std::move (d))
{
    startThread (juce::Thread::Priority::normal);
}

ResponseCopyWorker::~ResponseCopyWorker()
{
    signalThreadShouldExit();
    notify();
    // The notify() above ends an idle wait; -1 then waits without limit instead of killing the
    // thread mid-copy. The pending update is cancelled last, when the worker can no longer trigger
    // another.
    stopThread (-1);
    cancelPendingUpdate();
}

void ResponseCopyWorker::request (const KVReverbV1::ResponseShape& shape)
{
    {
        const std::lock_guard<std::mutex> guard (requestLock);
        waiting = shape;
        ++requested;
    }
    notify();
}

bool ResponseCopyWorker::isBusy() const
{
    const std::lock_guard<std::mutex> guard (requestLock);
    return delivered != requested;
}

bool ResponseCopyWorker::takeRequest (KVReverbV1::ResponseShape& shape, int& number)
{
    const std::lock_guard<std::mutex> guard (requestLock);
    if (taken == requested)
        return false;
    shape = waiting;
    number = taken = requested;
    return true;
}

void ResponseCopyWorker::run()
{
    while (! threadShouldExit())
    {
        KVReverbV1::ResponseShape shape;
        int number = 0;
        if (! takeRequest (shape, number))
        {
            // A notify() that came just before this is kept by the thread's event, so its request
            // is not slept through.
            wait (-1);
            continue;
        }
        float rate = 44100.0f;
        auto response = reverb.copyResponse (shape, rate);
        {
            const std::lock_guard<std::mutex> guard (requestLock);
            // A newer request came meanwhile: this copy is dropped (and
            // freed here, after the lock) and the newer one made next.
            if (number != requested)
                continue;
            std::swap (copy, response);   // a copy never delivered is freed after the lock
            copyRate = rate;
            finished = number;
        }
        triggerAsyncUpdate();
    }
}

void ResponseCopyWorker::handleAsyncUpdate()
{
    juce::AudioBuffer<float> ready;
    float rate = 44100.0f;
    {
        const std::lock_guard<std::mutex> guard (requestLock);
        if (finished == 0 || finished != requested)
            return;   // outdated by a request made since: its own copy follows
        std::swap (ready, copy);
        rate = copyRate;
        delivered = finished;
        finished = 0;
    }
    // Called outside the lock, so the callback may itself call request() or isBusy() without
    // deadlock.
    deliver (std::move (ready), rate);
}

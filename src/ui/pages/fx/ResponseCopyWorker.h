#pragma once

#include "fx/KVReverbV1.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <mutex>

/** Makes the reverb page's copies of the reverb's responses on a thread of
    its own, so that the message thread never sizes or shelves a response
    (up to a few hundred milliseconds on the largest hall with both shelves)
    nor waits on the lock the reverb's rebuilds hold.

    Only the latest request counts: one asked for while another is being
    made replaces any still waiting, and a copy finished after a newer
    request was made is dropped. A finished copy reaches the page through
    the message thread. */
class ResponseCopyWorker : private juce::Thread, private juce::AsyncUpdater
{
public:
    /** Message thread: called with each copy that answers the latest request. */
    using Delivery = std::function<void (juce::AudioBuffer<float>&&, float rate)>;

    ResponseCopyWorker (KVReverbV1& reverb, Delivery deliver);
    /** Waits for a copy being made (never for one only asked for). */
    ~ResponseCopyWorker() override;

    /** Message thread: asks for a copy of the response shaped so; never waits
        on the reverb. */
    void request (const KVReverbV1::ResponseShape& shape);
    /** Whether the latest request has not been delivered yet. */
    bool isBusy() const;

private:
    void run() override;
    void handleAsyncUpdate() override;
    /** Takes the request waiting, if any, with its number. */
    bool takeRequest (KVReverbV1::ResponseShape& shape, int& number);

    KVReverbV1& reverb;
    Delivery deliver;

    // Between the message thread and the worker, held only to move a request
    // or a finished copy in or out.
    mutable std::mutex requestLock;
    KVReverbV1::ResponseShape waiting;
    int requested = 0;                  // number of the latest request
    int taken = 0;                      // number of the latest request the worker took
    int finished = 0;                   // number of the copy in `copy` (0: none)
    int delivered = 0;                  // number of the latest copy delivered
    juce::AudioBuffer<float> copy;
    float copyRate = 44100.0f;
};

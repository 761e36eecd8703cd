#pragma once

#include "shared/KVBuildWorker.h"

#include <atomic>
#include <chrono>
#include <thread>

/** Keeps the build worker on one job until released, its queue full but for
    the places asked for: as on a machine whose worker falls behind a host
    that automates many effects settings at once. Posts from the thread that
    plays the blocks (the worker's single producer). */
class StalledWorker
{
public:
    StalledWorker (KVBuildWorker& w, int placesLeft) : worker (w)
    {
        stall();
        while (placesLeft-- > 0)
            if (! worker.post ([] {}))
                break;
    }

    ~StalledWorker() { release(); }

    /** The jobs a stalled worker's queue takes. */
    static int placesWhileStalled (KVBuildWorker& w)
    {
        StalledWorker stalled (w, 0);
        int places = 0;
        while (w.post ([] {}))
            ++places;
        return places;
    }

    void release()
    {
        released = true;
        worker.waitUntilIdle();
    }

private:
    void stall()
    {
        worker.post ([this]
        {
            running = true;
            while (! released)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        });
        while (! running)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    KVBuildWorker& worker;
    std::atomic<bool> running { false }, released { false };
};

/*
 * Tracks the peak of each slot across blocks and publishes it in dB through atomics, so readers
 * take no lock; a restart request reaches the metering side as a flag.
 */
#include "amp/graph/AmpHistory.h"

#include <algorithm>
#include <cmath>

AmpHistory::AmpHistory()
{
    peaks.fill (floorValue);
    for (auto& r : readings)
        r.store (-70.0f);
}

void AmpHistory::restartReadings()
{
    for (auto& r : readings)
        r.store (-70.0f, std::memory_order_relaxed);
    restartPending.store (true, std::memory_order_release);
}

void AmpHistory::meter (int slot, const float* samples, int n)
{
    // The exchange clears the request, so whichever slot is metered first restarts all four, once.
    if (restartPending.exchange (false, std::memory_order_acquire))
    {
        peaks.fill (floorValue);
        counters.fill (0);
    }
    auto& peak = peaks[(size_t) slot];
    auto& counter = counters[(size_t) slot];
    for (int i = 0; i < n; ++i)
    {
        peak = std::max (peak, std::abs (samples[i]));
        // The sample that finds the counter full belongs to the reading too: window 882 gives one
        // every 883 samples.
        if (counter >= window)
        {
            const float reading = peak > 0.0f ? std::max (-100.0f, 20.0f * std::log10 (peak)) : -100.0f;
            readings[(size_t) slot].store (reading, std::memory_order_relaxed);
            peak = floorValue;
            counter = 0;
        }
        else
            ++counter;
    }
}

void AmpHistory::setMeterRate (float fs)
{
    window = (int) (fs / readingsPerSecond);
    counters.fill (0);
}

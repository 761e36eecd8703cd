#pragma once

#include <array>
#include <atomic>
#include <cstddef>

/** A four-slot peak meter (0, 1 input pair; 2, 3 output pair): one reading in
    dB per window + 1 samples; silence reads -70 dB. Written by the audio
    thread, readings read by the pages' timers. */
class AmpHistory
{
public:
    AmpHistory();

    void meter (int slot, const float* samples, int n);
    /** Owner's thread: one reading per fs / readingsPerSecond samples; the
        counters restart. */
    void setMeterRate (float fs);
    float getReading (int slot) const { return readings[(size_t) slot].load (std::memory_order_relaxed); }

    /** Any thread (a page that stops showing the meters): every reading goes
        back to -70 dB at once; the audio thread restarts its peaks and
        counters at its next metered block, so only it ever writes them. */
    void restartReadings();

    std::atomic<bool> meteringOn { false };
    int window = 882;
    float readingsPerSecond = 50.0f;
    static constexpr float floorValue = 0.00031622776f;

private:
    std::array<float, 4> peaks;
    std::array<std::atomic<float>, 4> readings;
    std::array<int, 4> counters {};
    std::atomic<bool> restartPending { false };
};

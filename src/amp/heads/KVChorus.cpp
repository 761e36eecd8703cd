/*
 * Mixes two swept delays of one input into the output. Setters on other threads only store values;
 * the audio side takes them over at the start of each block, and a version counter tells it when
 * to recompute the sweep rates.
 */
#include "amp/heads/KVChorus.h"

#include <cmath>

KVChorus::KVChorus()
{
    // Without this, a change of STK's global rate would rescale the sweeps.
    for (auto& sweep : sweeps)
        sweep.ignoreSampleRateChange (true);
    for (auto& delay : delays)
        delay.ignoreSampleRateChange (true);
    setSampleRate (44100.0f);
    sampleRate = 44100.0f;
}

void KVChorus::setModFrequency (float hz)
{
    // Store before raising the version; otherwise the audio thread could mark the new version as
    // done with the old speed.
    modFrequency.store (hz);
    requestedVersion.fetch_add (1, std::memory_order_release);
}

void KVChorus::takeOverSettings()
{
    const unsigned version = requestedVersion.load (std::memory_order_acquire);
    depth = requestedDepth.load (std::memory_order_relaxed);
    if (version == appliedVersion)
        return;
    appliedVersion = version;
    const double f = modFrequency.load (std::memory_order_relaxed);
    sweepRate[0] = (double) TABLE_SIZE * f / sampleRate;
    sweepRate[1] = (double) TABLE_SIZE * f * 1.1111 / sampleRate;
    for (int v = 0; v < 2; ++v)
        sweeps[v].setRate (sweepRate[v]);
}

void KVChorus::tick (float input, float& left, float& right)
{
    // The sweeps move in opposite directions. At 44100 Hz and depth 0.05, voice 0 swings 212
    // samples around 4242.
    delays[0].setDelay (baseLength * 0.707 * (1.0 + depth * sweeps[0].tick()));
    delays[1].setDelay (baseLength * 0.5 * (1.0 - depth * sweeps[1].tick()));
    left = (float) delays[0].tick (input);
    right = (float) delays[1].tick (input);
}

void KVChorus::process (int n, float* samples)
{
    takeOverSettings();
    float l, r;
    for (int i = 0; i < n; ++i)
    {
        // Both voices advance even though the right one is dropped here.
        tick (samples[i], l, r);
        samples[i] += 0.5f * l;
    }
}

void KVChorus::process (int n, float* const* channels)
{
    takeOverSettings();
    float l, r;
    for (int i = 0; i < n; ++i)
    {
        tick (channels[0][i], l, r);
        channels[0][i] += 0.5f * l;
        channels[1][i] += 0.5f * r;
    }
}

void KVChorus::setSampleRate (float fs)
{
    // Written this way round so that NaN is rejected too.
    if (! (fs > 0.0f))
        return;
    sampleRate = fs;
    // The delay keeps its length in time at every rate.
    baseLength = baseDelaySamples * fs / 44100.0f;
    for (auto& delay : delays)
    {
        // 1.414 is twice 0.707, room for voice 0 at depth 1.
        delay.setMaximumDelay ((unsigned long) std::ceil (baseLength * 1.414) + 2);
        delay.setDelay (baseLength);
    }
    requestedVersion.fetch_add (1, std::memory_order_release);
    appliedVersion = 0;
    takeOverSettings();
}

void KVChorus::reset()
{
    for (auto& delay : delays)
        delay.clear();
}

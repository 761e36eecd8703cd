/*
 * Feeds one input to several taps at once and writes their sum twice, as delay output and as
 * reverb send. The grid, tap switches and beats are stored as wanted values with a bit each, the
 * tempo as a pending pair; the setter applies them if it gets the lock, else applyOwedSettings()
 * or process() does so later. The number of taps switched on sets wetNormalisation, which
 * retargetSends() works into both send gains. Line memory takes its own path through fitLines(),
 * which allocates before it locks for the swap.
 */
#include "fx/KVDelayV1.h"

#include <mutex>

KVDelayV1::KVDelayV1()
{
    // Taps start without lines; fitLines() supplies them after activation.
    for (auto& tap : taps)
        tap = std::make_unique<KVDelayCore>();
    // Room for the 7 ms offset at any rate up to 192 kHz, so that later
    // changes never allocate.
    offsetLine.reserve (2048);
    offsetLine.resize();
}

void KVDelayV1::setSampleRate (double rate)
{
    if (rate == sampleRate)
        return;
    const std::lock_guard<FxRecursiveMutex> guard (lock);
    sampleRate = rate;
    for (auto& tap : taps)
        tap->setSampleRate (rate);
    offsetLine.changeSampleRate ((float) rate);
    offsetLine.resize();
}

void KVDelayV1::updateBPM (double bpm, int denominator)
{
    // Stored before the lock is tried, so a failed try leaves the newest tempo waiting. Once
    // applied it clears the echoes, even at an unchanged tempo, because setBPM() retimes.
    pendingBpm = bpm;
    pendingUnit = denominator;
    tempoPending = true;
    std::unique_lock<FxRecursiveMutex> guard (lock, std::try_to_lock);
    if (guard.owns_lock())
        applyPendingTempo();
}

void KVDelayV1::applyPendingTempo()
{
    if (! tempoPending)
        return;
    tempoPending = false;
    for (auto& tap : taps)
        tap->setBPM (pendingBpm, pendingUnit);
}

void KVDelayV1::retargetSends()
{
    // With two taps on the factor is 0.5, so a send of -9 dB (0.355) becomes 0.177.
    const float norm = wetNormalisation.load();
    sendGain = KVDelayCore::dbGain (sendLevel.load()) * norm;
    reverbSendGain = KVDelayCore::dbGain (reverbSendLevel.load()) * norm;
}

void KVDelayV1::updateInstanceNumber_()
{
    int activated = 0, enabled = 0;
    for (auto& tap : taps)
    {
        activated += tap->activated ? 1 : 0;
        enabled += tap->activated && tap->enabled ? 1 : 0;
    }
    activatedCount = activated;
    enabledTapCount = enabled;
    // With no tap on, the last factor stays, which also avoids a division by zero.
    if (enabled >= 1)
        wetNormalisation = (float) (1.0 / enabled);
    retargetSends();
    // process() runs the offset line only for two taps or more, so on the way back up from one it
    // still holds old samples, which would sound in the right channel.
    if (enabled >= 2 && previousEnabled <= 1)
        offsetLine.reset();
    previousEnabled = enabled;
}

void KVDelayV1::setGrid (int index)
{
    // The value goes in before its bit is raised, so whoever takes the bit reads this value or a
    // newer one.
    wantedGrid.store (index);
    requestSettings (gridChange);
}

void KVDelayV1::setTapActivated (int tap, bool on)
{
    {
        // This lock is dropped before fitLines(), which allocates; until the lines arrive,
        // process() passes over the tap.
        const std::lock_guard<FxRecursiveMutex> guard (lock);
        taps[(size_t) tap]->activated = on;
        updateInstanceNumber_();
    }
    fitLines (tap);
}

void KVDelayV1::setSwitchedOn (bool on)
{
    switchedOn = on;
    for (int t = 0; t < numTaps; ++t)
        fitLines (t);
}

void KVDelayV1::fitLines (int tap)
{
    // A tap gets lines when it is activated while the echo is switched on,
    // and gives them back when it is deactivated. Switching the echo off
    // keeps them, echoes and all: switched on again, the echoes resume.
    // Lines are made and freed outside the lock: the audio thread skips the
    // whole echo while it is held.
    auto& t = *taps[(size_t) tap];
    float rate = 0.0f;
    bool wanted = false;
    {
        const std::lock_guard<FxRecursiveMutex> guard (lock);
        rate = t.getSampleRate();
        wanted = linesWanted (t);
        if (wanted == t.holdsLines())
            return;
    }
    KVDelayCore::Lines lines;
    if (wanted)
        lines = KVDelayCore::makeLines (rate);

    // Declared after lines, so on return the lock is released first and the old buffers are freed
    // outside it.
    const std::lock_guard<FxRecursiveMutex> guard (lock);
    // Another thread may have fitted or deactivated the tap while the lock was free, so the
    // question is asked again.
    wanted = linesWanted (t);
    if (wanted == t.holdsLines())
        return;
    if (wanted && (lines.left.empty() || t.getSampleRate() != rate))
        lines = KVDelayCore::makeLines (t.getSampleRate());   // changed meanwhile
    t.swapLines (lines);
}

bool KVDelayV1::linesWanted (const KVDelayCore& t) const
{
    return t.activated.load() && (switchedOn.load() || t.holdsLines());
}

void KVDelayV1::setTapEnabled (int tap, bool on)
{
    wantedEnabled[(size_t) tap].store (on);
    requestSettings (enabledChange (tap));
}

void KVDelayV1::setTapBeats (int tap, int beats)
{
    wantedBeats[(size_t) tap].store (beats);
    requestSettings (beatsChange (tap));
}

void KVDelayV1::requestSettings (std::uint32_t changes)
{
    // The audio thread (a learned controller) must not wait for a worker
    // that holds the lock to give a tap its lines: what it cannot apply now,
    // the next block applies.
    waitingSettings.fetch_or (changes);
    std::unique_lock<FxRecursiveMutex> guard (lock, std::try_to_lock);
    if (guard.owns_lock())
        applyWaitingSettings();
}

void KVDelayV1::applyWaitingSettings()
{
    // Takes the whole set in one step: a bit raised after this stays for the next round instead of
    // being lost.
    const std::uint32_t changes = waitingSettings.exchange (0);
    if (changes == 0)
        return;
    if ((changes & gridChange) != 0)
        for (auto& tap : taps)
            tap->setGrid (wantedGrid.load());
    bool recount = false;
    // Bit 0 is the grid, bits 1 to 6 are the switches and 7 to 12 the beats: for tap 2, bits 3 and
    // 9.
    for (int t = 0; t < numTaps; ++t)
    {
        if ((changes & enabledChange (t)) != 0)
        {
            taps[(size_t) t]->enabled = wantedEnabled[(size_t) t].load();
            recount = true;
        }
        if ((changes & beatsChange (t)) != 0)
            taps[(size_t) t]->setBeats (wantedBeats[(size_t) t].load());
    }
    if (recount)
        updateInstanceNumber_();
}

void KVDelayV1::applyOwedSettings()
{
    // Checked first so that a block with nothing owed does not touch the lock.
    if (! tempoPending && waitingSettings.load() == 0)
        return;
    std::unique_lock<FxRecursiveMutex> guard (lock, std::try_to_lock);
    if (! guard.owns_lock())
        return;
    applyPendingTempo();
    applyWaitingSettings();
}

void KVDelayV1::setSendDb (float db)
{
    if (sendLocked.load())
        return;
    sendLevel = db;
    retargetSends();
}

void KVDelayV1::setReverbSendDb (float db)
{
    if (sendLocked.load())
        return;
    reverbSendLevel = db;
    retargetSends();
}

bool KVDelayV1::process (const juce::dsp::AudioBlock<float>& block,
                         juce::AudioBuffer<float>& delayOut, juce::AudioBuffer<float>& reverbReturn)
{
    const int n = std::min ((int) block.getNumSamples(), delayOut.getNumSamples());
    const int channels = std::min ((int) block.getNumChannels(), 2);
    if (n <= 0 || channels < 1)
        return false;

    float gain = 0.0f;
    {
        std::unique_lock<FxRecursiveMutex> guard (lock, std::try_to_lock);
        if (! guard.owns_lock())
            return false;
        // Applied before the list is built, since they can switch taps on or off and change line
        // lengths.
        applyPendingTempo();
        applyWaitingSettings();

        int k = 0;
        // A tap activated while the echo is off may have no lines, and running it would index an
        // empty vector.
        for (auto& tap : taps)
            if (tap->activated && tap->enabled && tap->holdsLines())
                activeList[(size_t) k++] = tap.get();
        if (k == 0)
            return false;
        for (int t = 0; t < k; ++t)
            activeList[(size_t) t]->pickUpFilters();
        offsetLine.beginBlock();

        // Read once, so a send change takes effect at the start of a block and feedHistory() gets
        // the gain this block used.
        gain = sendGain.load();
        const float toReverb = reverbSendGain.load();
        const float* inL = block.getChannelPointer (0);
        float* outL = delayOut.getWritePointer (0);
        float* sendL = reverbReturn.getWritePointer (0);

        if (channels == 2)
        {
            const float* inR = block.getChannelPointer (1);
            float* outR = delayOut.getWritePointer (1);
            float* sendR = reverbReturn.getWritePointer (1);
            for (int i = 0; i < n; ++i)
            {
                const float xl = inL[i];
                float xr = inR[i];
                // A single tap hears both channels in time; the offset, 336 frames at 48000 Hz,
                // starts with the second.
                if (k >= 2)
                    offsetLine.process (&xr, 1);
                float sumL = 0.0f, sumR = 0.0f;
                for (int t = 0; t < k; ++t)
                {
                    // Fresh copies for each tap, because process() overwrites its arguments;
                    // otherwise each tap would echo the one before.
                    float l = xl, r = xr;
                    activeList[(size_t) t]->process (l, r);
                    sumL += l;
                    sumR += r;
                }
                outL[i] = gain * sumL;
                outR[i] = gain * sumR;
                sendL[i] = toReverb * sumL;
                sendR[i] = toReverb * sumR;
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                float sum = 0.0f;
                for (int t = 0; t < k; ++t)
                {
                    float x = inL[i];
                    activeList[(size_t) t]->processMono (x);
                    sum += x;
                }
                outL[i] = gain * sum;
                sendL[i] = toReverb * sum;
            }
        }
    }

    // Outside the lock, so that metering does not keep parameter threads waiting.
    if (historyWanted.load())
        feedHistory (block, delayOut, reverbReturn, gain);
    return true;
}

void KVDelayV1::feedHistory (const juce::dsp::AudioBlock<float>& block, const juce::AudioBuffer<float>& delayOut,
                             const juce::AudioBuffer<float>& reverbReturn, float gain)
{
    // The same length as in process(), so only frames written for this block reach the meters.
    const int n = std::min ((int) block.getNumSamples(), delayOut.getNumSamples());
    const float* inL = block.getChannelPointer (0);
    const float* outL = delayOut.getReadPointer (0);
    const float* sendL = reverbReturn.getReadPointer (0);
    if (block.getNumChannels() >= 2)
    {
        const float* inR = block.getChannelPointer (1);
        const float* outR = delayOut.getReadPointer (1);
        const float* sendR = reverbReturn.getReadPointer (1);
        for (int i = 0; i < n; ++i)
            history.updateHistoryStereo (inL[i], inR[i], outL[i], outR[i], sendL[i], sendR[i], gain);
        return;
    }
    for (int i = 0; i < n; ++i)
        history.updateHistoryMono (inL[i], outL[i], sendL[i], gain);
}

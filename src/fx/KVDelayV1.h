#pragma once

#include "amp/graph/CircularBufferMono.h"
#include "fx/FxRecursiveMutex.h"
#include "fx/KVDelayCore.h"
#include "fx/KVDelayHistory.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <atomic>
#include <memory>

/** The multi-tap echo: up to six tempo-synced taps running in parallel on the
    same input. Their sum, scaled by the send level, is the wet signal; a
    second copy scaled by the reverb send level goes into the reverb. With two
    taps or more the right input reaches the taps 7 ms late, widening them.

    The delay lock serialises the block step with every change of line
    lengths or of the sounding taps. The audio thread only tries it: a block
    in which a parameter thread holds it plays no echo, and a tempo change
    or a setting that finds it taken is applied by a later block, whether
    or not a tap is on. */
class KVDelayV1
{
public:
    static constexpr int numTaps = 6;
    static constexpr float offsetSeconds = 0.007f;

    KVDelayV1();

    /** Re-rates every tap and the offset line (allocates). Off the audio thread. */
    void setSampleRate (double rate);
    double getSampleRate() const { return sampleRate; }

    /** Audio thread: the host tempo and time-signature denominator for every tap. */
    void updateBPM (double bpm, int denominator);

    /** Recounts the taps and re-targets the sends. The caller holds the lock. */
    void updateInstanceNumber_();

    /** Audio thread: runs the taps over the block (one or two channels, at
        most the buffers' length) into the two output buffers; the block is
        not changed. False when the step did not run (no tap, or the lock was
        taken), in which case the buffers hold nothing of this block. */
    bool process (const juce::dsp::AudioBlock<float>& block,
                  juce::AudioBuffer<float>& delayOut, juce::AudioBuffer<float>& reverbReturn);

    /** Audio thread, every block whether or not the echo runs: applies the
        tempo, grid, tap switches and beats that found the lock taken, if it
        is free now. A tap switched on while no tap was on is only counted
        here: the echo runs only with a tap on. */
    void applyOwedSettings();

    // Any thread. Activation and the switch take the lock for the swap of
    // a tap's lines (off the audio thread); the grid, a tap's switch and its
    // beats are applied at once if the lock is free, else by the next block
    // (the audio thread never waits for it).
    void setGrid (int index);
    void setTapActivated (int tap, bool on);
    /** The echo's own switch. An activated tap gets its lines (8 s each, at
        the rate) when the echo is first switched on and keeps them, with
        their echoes, while it is off. */
    void setSwitchedOn (bool on);
    void setTapEnabled (int tap, bool on);
    void setTapBeats (int tap, int beats);
    void setSendDb (float db);
    void setReverbSendDb (float db);

    KVDelayCore& getTap (int tap) { return *taps[(size_t) tap]; }
    int getEnabledTapCount() const { return enabledTapCount.load(); }
    int getActivatedCount() const { return activatedCount.load(); }
    float getWetNormalisation() const { return wetNormalisation.load(); }
    float getSendGain() const { return sendGain.load(); }
    float getReverbSendGain() const { return reverbSendGain.load(); }
    FxRecursiveMutex& getLock() { return lock; }

    KVDelayHistory history;
    std::atomic<bool> historyWanted { false };   // written by the delay page
    /** Set by the delay page: new send levels are kept but not applied, so
        that the sends stay where they are while presets change. */
    std::atomic<bool> sendLocked { false };
    juce::String presetName { "Preset" };

private:
    void applyPendingTempo();
    /** Marks settings as waiting and applies them if the lock is free. */
    void requestSettings (std::uint32_t changes);
    /** The waiting grid, tap switches and beats, under the lock. */
    void applyWaitingSettings();
    static constexpr std::uint32_t gridChange = 1u;
    static std::uint32_t enabledChange (int tap) { return 1u << (1 + tap); }
    static std::uint32_t beatsChange (int tap) { return 1u << (1 + numTaps + tap); }
    /** Gives a tap lines, or takes them, as its activation and the switch want. */
    void fitLines (int tap);
    /** Activated, and switched on or already holding lines. The caller holds the lock. */
    bool linesWanted (const KVDelayCore& tap) const;
    void retargetSends();
    void feedHistory (const juce::dsp::AudioBlock<float>& block, const juce::AudioBuffer<float>& delayOut,
                      const juce::AudioBuffer<float>& reverbReturn, float gain);

    FxRecursiveMutex lock;
    std::atomic<bool> switchedOn { true };   // a delay on its own is on; the rack follows its switch
    std::array<std::unique_ptr<KVDelayCore>, numTaps> taps;
    std::array<KVDelayCore*, numTaps> activeList {};
    std::atomic<float> wetNormalisation { 0.0f };
    std::atomic<int> activatedCount { 0 };
    std::atomic<int> enabledTapCount { 0 };
    int previousEnabled = 0;
    std::atomic<float> sendGain { 0.0f };
    std::atomic<float> reverbSendGain { 0.0f };
    CircularBufferMono offsetLine { 44100.0f, offsetSeconds };
    double sampleRate = 0.0;
    std::atomic<float> sendLevel { -9.0f };
    std::atomic<float> reverbSendLevel { -9.0f };

    // The last grid, tap switches and beats set, and which of them wait for the lock.
    std::atomic<int> wantedGrid { 4 };
    std::array<std::atomic<bool>, numTaps> wantedEnabled {};
    std::array<std::atomic<int>, numTaps> wantedBeats {};
    std::atomic<std::uint32_t> waitingSettings { 0 };

    // A tempo change that found the lock taken (audio thread only).
    bool tempoPending = false;
    double pendingBpm = 120.0;
    int pendingUnit = 4;
};

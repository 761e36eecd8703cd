#pragma once

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <vector>

/** One tap of the delay: a stereo feedback line whose time is a whole number
    of note values at the host tempo, with feedback, pan, level and optional
    low-cut and high-cut filters on its output.

    A tap holds its lines only while it is in use (see holdLines): six taps
    of 8 s stereo lines are about 18 MB at 48 kHz, and most settings use one
    or two. Lines are allocated for the longest delay, off the audio thread;
    retiming only changes the used length and clears it, so a tempo change on
    the audio thread never allocates. */
class KVDelayCore
{
public:
    /** The longest delay a line holds; longer note values are cut to it. */
    static constexpr double maxDelaySeconds = 8.0;

    static const std::vector<double> vecCoeffDelay_;       // a note value in whole notes, by grid index
    static const juce::StringArray slapNames;              // its menu name ("16", "8T", ...)

    KVDelayCore();

    /** Re-sizes the lines held and re-designs the filters for a new rate
        (allocates: not on the audio thread). Nothing happens at the same rate. */
    void setSampleRate (double rate);

    /** A tap's two lines. */
    struct Lines
    {
        std::vector<float> left, right;
    };

    /** Cleared lines for the longest delay at a rate (allocates). */
    static Lines makeLines (float rate);

    /** Trades lines with the tap: it takes lines made for its rate (or none,
        when lines are empty) and hands back what it held, so the caller can
        allocate and free them outside whatever keeps the audio thread out.
        Never while the tap processes. A tap without lines must not process. */
    void swapLines (Lines& lines);
    bool holdsLines() const { return ! leftLine.empty(); }
    float getSampleRate() const { return sampleRate; }

    /** Host tempo (truncated, 1..300) and time-signature denominator (0 or
        less counts as 1); clears the lines. Audio thread: never allocates. */
    void setBPM (double bpm, int beatUnit);

    /** Grid index 0..17 (clamped) and beats 1..8; each clears the lines. */
    void setGrid (int index);
    void setBeats (int count);

    void setFeedbackPercent (float percent);
    void setPan (float pan);
    void setLevelDb (float db);
    void setLowCutFrequency (float hz) { lowCutFrequency = hz; initLowCutFilter(); }
    void setHighCutFrequency (float hz) { highCutFrequency = hz; initHighCutFilter(); }

    /** Publish new cut coefficients from the stored frequency (0 or less is
        ignored). Any thread; the audio thread picks them up in pickUpFilters. */
    void initLowCutFilter();
    void initHighCutFilter();

    /** Audio thread, once per block: takes newly published coefficients. */
    void pickUpFilters();

    /** One stereo frame through the tap, in place. Audio thread. */
    void process (float& left, float& right);
    /** One mono frame through the left line, in place. Audio thread. */
    void processMono (float& sample);

    float getDelayTime() const { return delayTime; }
    int getLineLength() const { return lineLength; }
    double getTempo() const { return tempo; }
    float getLeftPanGain() const { return leftPanGain; }
    float getRightPanGain() const { return rightPanGain; }
    float getFeedback() const { return feedback; }
    float getLevel() const { return level; }

    /** dB to a linear factor in float: 0 at or below -100 dB. */
    static float dbGain (float db);

    // Plain switches and values written by the parameter thread.
    std::atomic<bool> enabled { false };
    std::atomic<bool> activated { false };
    std::atomic<bool> lowCutOn { false };
    std::atomic<bool> highCutOn { false };

private:
    struct Section { float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0; };

    void retime();
    static Section lowCutSection (float frequency, float rate);
    static Section highCutSection (float frequency, float rate);
    void publish (Section& slot, std::atomic<bool>& flag, const Section& value);
    static void apply (juce::dsp::IIR::Coefficients<float>& target, const Section& s);

    int position = 0;
    int lineLength = 1;
    double tempo = 60.0;
    int beatUnit = 1;
    float delayTime = 1.0f;
    std::atomic<float> feedback { 0.5f };
    std::atomic<float> level { 1.0f };
    std::vector<float> leftLine, rightLine;
    float sampleRate = 0.0f;
    std::atomic<float> leftPanGain { 1.0f }, rightPanGain { 1.0f };
    juce::dsp::IIR::Filter<float> lowCutLeft, lowCutRight, highCutLeft, highCutRight;
    juce::dsp::IIR::Coefficients<float>::Ptr lowCutCoefficients, highCutCoefficients;   // shared by each pair; audio thread only
    float highCutFrequency = 3000.0f;
    float lowCutFrequency = 150.0f;
    int beats = 2;
    int gridIndex = 1;

    // Coefficients handed from the parameter thread to the audio thread.
    juce::SpinLock handOver;
    Section pendingLowCut, pendingHighCut;
    std::atomic<bool> lowCutPending { false }, highCutPending { false };
};

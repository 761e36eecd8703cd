/*
 * Runs one echo tap over a ring of samples: each frame reads the slot at position, stores the
 * input plus the fed-back echo in its place, and passes only what was read through the filters,
 * pan and level. Tempo, grid and beats all end in retime(), which works out how much of the ring
 * is used and starts it afresh. Filter designs wait in pending slots under handOver until
 * pickUpFilters() copies them into the coefficients that both channels share. The frame methods
 * index the lines unchecked, so swapLines() must have supplied some first.
 */
#include "fx/KVDelayCore.h"

#include <algorithm>
#include <cmath>

// Three runs of six in the order of slapNames: plain values, two thirds of them, then one and a
// half times. Both tables must change together.
const std::vector<double> KVDelayCore::vecCoeffDelay_ {
    1.0, 0.5, 0.25, 0.125, 0.0625, 0.03125,
    1.0 * 2.0 / 3.0, 0.5 * 2.0 / 3.0, 0.25 * 2.0 / 3.0, 0.125 * 2.0 / 3.0, 0.0625 * 2.0 / 3.0, 0.03125 * 2.0 / 3.0,
    1.5, 0.75, 0.375, 0.1875, 0.09375, 0.046875
};

const juce::StringArray KVDelayCore::slapNames {
    "1", "2", "4", "8", "16", "32",
    "1T", "2T", "4T", "8T", "16T", "32T",
    "1D", "2D", "4D", "8D", "16D", "32D"
};

KVDelayCore::KVDelayCore()
{
    lowCutCoefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    highCutCoefficients = new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    for (auto* f : { &lowCutLeft, &lowCutRight })
    {
        f->coefficients = lowCutCoefficients;
        f->reset();
    }
    for (auto* f : { &highCutLeft, &highCutRight })
    {
        f->coefficients = highCutCoefficients;
        f->reset();
    }
    // The filters are designed at a default rate until the host's is known;
    // lines come when the tap is used.
    setSampleRate (44100.0);
}

float KVDelayCore::dbGain (float db)
{
    return db > -100.0f ? std::pow (10.0f, 0.05f * db) : 0.0f;
}

void KVDelayCore::setSampleRate (double rate)
{
    if (sampleRate == (float) rate)
        return;
    sampleRate = (float) rate;
    if (holdsLines())
    {
        auto lines = makeLines (sampleRate);
        swapLines (lines);
    }
    initLowCutFilter();
    initHighCutFilter();
    pickUpFilters();
    retime();
}

KVDelayCore::Lines KVDelayCore::makeLines (float rate)
{
    // At 48000 Hz this is 384001 samples a line. The floor of 1 on the rate keeps a line from
    // being empty, which holdsLines() would read as no lines.
    const auto capacity = (size_t) std::ceil (maxDelaySeconds * std::max (1.0f, rate)) + 1;
    return { std::vector<float> (capacity, 0.0f), std::vector<float> (capacity, 0.0f) };
}

void KVDelayCore::swapLines (Lines& lines)
{
    leftLine.swap (lines.left);
    rightLine.swap (lines.right);
    retime();
}

void KVDelayCore::setBPM (double bpm, int unit)
{
    // 128.9 becomes 128 and 0.4 becomes 1; tempo is never 0, so retime() can divide by it.
    const double truncated = std::isfinite (bpm) ? std::trunc (bpm) : 120.0;
    tempo = (double) (int) juce::jlimit (1.0, 300.0, truncated);
    beatUnit = unit;
    retime();
}

void KVDelayCore::setGrid (int index)
{
    gridIndex = juce::jlimit (0, (int) vecCoeffDelay_.size() - 1, index);
    retime();
}

void KVDelayCore::setBeats (int count)
{
    beats = count;
    retime();
}

void KVDelayCore::retime()
{
    // A host that sends a denominator of 0 (or less) is taken as a whole note.
    const int unit = std::max (1, beatUnit);
    // The unit turns whole notes into beats: 2 beats of grid 3 (0.125) with unit 4 at tempo 120
    // give 2 * 0.5 * 60 / 120 = 0.5 s, or 24000 frames at 48000 Hz.
    const double time = beats * (unit * vecCoeffDelay_[(size_t) gridIndex]) * 60.0 / tempo;
    delayTime = (float) time;
    const int capacity = (int) leftLine.size() - 1;
    const auto wanted = (double) (delayTime * sampleRate);
    // Limited as a double before the cast, so a very long time cannot overflow the int. Without
    // lines, capacity is -1 and the length falls to 1.
    lineLength = juce::jlimit (1, std::max (1, capacity), (int) std::min (wanted, (double) capacity));
    if (holdsLines())
    {
        // Samples past the used length may be old, but a retime that lengthens the delay clears
        // them before they can be read.
        std::fill (leftLine.begin(), leftLine.begin() + lineLength, 0.0f);
        std::fill (rightLine.begin(), rightLine.begin() + lineLength, 0.0f);
    }
    position = 0;
}

void KVDelayCore::setFeedbackPercent (float percent)
{
    feedback = (float) ((double) percent * 0.01);
}

void KVDelayCore::setPan (float pan)
{
    const float p = pan / 100.0f;
    // The side panned towards stays at full level: 50 gives left 0.5 and right 1, -50 the reverse.
    leftPanGain = p > 0.0f ? std::abs (1.0f - p) : 1.0f;
    rightPanGain = p > 0.0f ? 1.0f : std::abs (1.0f + p);
}

void KVDelayCore::setLevelDb (float db)
{
    level = dbGain (db);
}

KVDelayCore::Section KVDelayCore::lowCutSection (float f, float rate)
{
    const float s = 1.4142271f, pi = 3.1415927f;
    const float k = std::tan (pi * f / rate);
    const float c = 1.0f / (1.0f + s * k + k * k);
    return { c, -2.0f * c, c, 2.0f * c * (k * k - 1.0f), c * (1.0f - s * k + k * k) };
}

KVDelayCore::Section KVDelayCore::highCutSection (float f, float rate)
{
    const float s = 1.4142271f, pi = 3.1415927f;
    // k is the inverse of the low cut's, which turns the response round: the gain is 1 at 0 Hz and
    // 0 at half the rate.
    const float k = 1.0f / std::tan (pi * f / rate);
    const float c = 1.0f / (s * k + 1.0f + k * k);
    return { c, 2.0f * c, c, 2.0f * c * (1.0f - k * k), c * (1.0f - s * k + k * k) };
}

void KVDelayCore::publish (Section& slot, std::atomic<bool>& flag, const Section& value)
{
    // Slot and flag change under one lock, so pickUpFilters() cannot copy a half-written section;
    // a second design before then replaces the first.
    const juce::SpinLock::ScopedLockType lock (handOver);
    slot = value;
    flag = true;
}

void KVDelayCore::initLowCutFilter()
{
    if (lowCutFrequency > 0.0f && sampleRate > 0.0f)
        publish (pendingLowCut, lowCutPending, lowCutSection (lowCutFrequency, sampleRate));
}

void KVDelayCore::initHighCutFilter()
{
    if (highCutFrequency > 0.0f && sampleRate > 0.0f)
        publish (pendingHighCut, highCutPending, highCutSection (highCutFrequency, sampleRate));
}

void KVDelayCore::apply (juce::dsp::IIR::Coefficients<float>& target, const Section& s)
{
    auto* raw = target.getRawCoefficients();
    raw[0] = s.b0;
    raw[1] = s.b1;
    raw[2] = s.b2;
    raw[3] = s.a1;
    raw[4] = s.a2;
}

void KVDelayCore::pickUpFilters()
{
    if (! lowCutPending.load() && ! highCutPending.load())
        return;
    const juce::SpinLock::ScopedTryLockType lock (handOver);
    if (! lock.isLocked())
        return;   // a writer is publishing: take it next block
    if (lowCutPending.exchange (false))
        apply (*lowCutCoefficients, pendingLowCut);
    if (highCutPending.exchange (false))
        apply (*highCutCoefficients, pendingHighCut);
}

void KVDelayCore::process (float& left, float& right)
{
    float yl = leftLine[(size_t) position];
    float yr = rightLine[(size_t) position];
    const float fb = feedback.load (std::memory_order_relaxed);
    // The echo is fed back ahead of filters, pan and level, so their effect does not build up over
    // the repeats: with feedback 0.5, an impulse is read back as 1, 0.5, 0.25.
    leftLine[(size_t) position] = fb * yl + left;
    rightLine[(size_t) position] = fb * yr + right;
    ++position;
    if (lowCutOn.load (std::memory_order_relaxed))
    {
        yl = lowCutLeft.processSample (yl);
        yr = lowCutRight.processSample (yr);
    }
    if (highCutOn.load (std::memory_order_relaxed))
    {
        yl = highCutLeft.processSample (yl);
        yr = highCutRight.processSample (yr);
    }
    const float gain = level.load (std::memory_order_relaxed);
    left = yl * leftPanGain.load (std::memory_order_relaxed) * gain;
    right = yr * rightPanGain.load (std::memory_order_relaxed) * gain;
    if (position >= lineLength)
        position = 0;
}

void KVDelayCore::processMono (float& sample)
{
    float y = leftLine[(size_t) position];
    leftLine[(size_t) position] = feedback.load (std::memory_order_relaxed) * y + sample;
    ++position;
    if (lowCutOn.load (std::memory_order_relaxed))
        y = lowCutLeft.processSample (y);
    if (highCutOn.load (std::memory_order_relaxed))
        y = highCutLeft.processSample (y);
    // A mono tap follows the left pan gain alone, so pan 50 halves it and pan -50 leaves it at
    // full level.
    sample = y * leftPanGain.load (std::memory_order_relaxed) * level.load (std::memory_order_relaxed);
    if (position >= lineLength)
        position = 0;
}

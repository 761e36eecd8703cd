// Doubling plays every note twice, the second copy on the right, late by the
// width knob's time: moving the knob through the host moves that lag.

#include "support/ListeningRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace doublingwidth
{
constexpr int idDoublingWidth = 8, idDoubling = 9;

struct Stereo
{
    std::vector<float> left, right;
};

/** Renders whole blocks for at least `seconds`, both channels. */
Stereo renderStereo (ListeningRig& rig, double seconds)
{
    Stereo out;
    juce::AudioBuffer<float> buffer (2, rig.block);
    for (int done = 0; done < (int) std::ceil (seconds * rig.rate); done += rig.block)
    {
        buffer.clear();
        {
            const juce::ScopedLock callback (rig.processor().getCallbackLock());
            rig.processor().processBlock (buffer, rig.pending);
        }
        rig.pending.clear();
        out.left.insert (out.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + rig.block);
        out.right.insert (out.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + rig.block);
    }
    return out;
}

/** The energy envelope: the squared signal averaged over 0.5 ms. */
std::vector<double> envelope (const std::vector<float>& x, double rate)
{
    const size_t window = (size_t) (0.0005 * rate);
    std::vector<double> e (x.size(), 0.0);
    double sum = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        sum += (double) x[i] * x[i];
        if (i >= window)
            sum -= (double) x[i - window] * x[i - window];
        e[i] = sum / (double) window;
    }
    return e;
}

/** How many milliseconds the right channel's attack comes after the left's:
    the lag (0 to 70 ms) of the best cross-correlation of their envelopes.
    (The two sides play different takes of the note, so the samples
    themselves match at every period of the string; their attacks do not.) */
double rightLagMs (const Stereo& s, double rate)
{
    const auto l = envelope (s.left, rate), r = envelope (s.right, rate);
    const int maxLag = (int) (0.07 * rate);
    int best = 0;
    double bestSum = -1.0;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (size_t i = 0; i + (size_t) lag < r.size(); ++i)
            sum += l[i] * r[i + (size_t) lag];
        if (sum > bestSum)
        {
            bestSum = sum;
            best = lag;
        }
    }
    return 1000.0 * best / rate;
}

/** A note struck in silence with doubling on, as the rig plays it now. */
double lagOfANewNote (ListeningRig& rig)
{
    rig.noteOn ({ 52 });
    const auto played = renderStereo (rig, 0.3);
    rig.noteOff ({ 52 });
    renderStereo (rig, 0.5);
    return rightLagMs (played, rig.rate);
}

TEST (DoublingWidth, TheRightChannelLagsTheLeftByTheWidthTheHostSets)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        ListeningRig rig (rate);
        rig.fromHost (idDoubling, 1.0f);
        renderStereo (rig, 0.5);   // past the rack's fade-in
        rig.noteOn ({ 40, 45 });   // the knob moves while notes sound
        for (float widthMs : { 10.0f, 30.0f, 50.0f, 20.0f })
        {
            rig.fromHost (idDoublingWidth, widthMs);
            renderStereo (rig, 0.1);
            EXPECT_NEAR (lagOfANewNote (rig), widthMs, 1.0) << widthMs << " ms at " << rate << " Hz";
        }
    }
}

TEST (DoublingWidth, ANewInstancePlaysTheWidthItsKnobShows)
{
    // The knob is never moved: the width is its default. (The very first
    // note of a new instance starts a few milliseconds differently in the
    // sample engine, so the second note is measured.)
    ListeningRig rig (48000.0, false, 512, false);
    rig.fromHost (idDoubling, 1.0f);
    rig.prepare();
    lagOfANewNote (rig);
    EXPECT_NEAR (lagOfANewNote (rig), 15.0, 1.0) << "the knob's default";
}
} // namespace doublingwidth

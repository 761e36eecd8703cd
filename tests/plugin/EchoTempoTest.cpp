// The echo repeats on the host's grid from the first block, at any tempo and
// time signature the host's play head gives, the host's default included.
// Two instances play the same chord, one with the echo on: what the echo
// adds is their difference, and its lag against the chord is the repeat.

#include "support/ListeningRig.h"

#include <gtest/gtest.h>

#include <complex>

namespace
{
struct Meter
{
    double bpm;
    int numerator, denominator;
};

/** The chord through an instance at the tempo, echo on or off. */
std::vector<float> play (const Meter& m, bool echo, double rate)
{
    ListeningRig rig (rate, true);
    FakePlayHead head;
    head.info.setBpm (m.bpm);
    head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature { m.numerator, m.denominator });
    rig.processor().setPlayHead (&head);
    rig.fromEditor (195, 0.0f);   // no reverb: the echo alone
    rig.fromHost (131, echo ? 1.0f : 0.0f);
    rig.render (0.2);
    rig.noteOn ({ 52, 59, 64 });
    rig.render (0.05);
    rig.noteOff ({ 52, 59, 64 });
    rig.render (2.0);
    rig.processor().setPlayHead (nullptr);
    return rig.output;
}

/** The lag in samples, between `minLag` and `maxLag`, at which `wet`
    correlates best with `dry`. */
int bestLag (const std::vector<float>& dry, const std::vector<float>& wet, int minLag, int maxLag)
{
    // Up to 4 s at 48 kHz fits one transform of 2^18.
    constexpr int order = 18, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<std::complex<float>> a (size), b (size), fa (size), fb (size);
    for (size_t i = 0; i < dry.size() && i < (size_t) size / 2; ++i)
        a[i] = dry[i];
    for (size_t i = 0; i < wet.size() && i < (size_t) size / 2; ++i)
        b[i] = wet[i];
    fft.perform (a.data(), fa.data(), false);
    fft.perform (b.data(), fb.data(), false);
    for (int k = 0; k < size; ++k)
        fb[(size_t) k] *= std::conj (fa[(size_t) k]);
    fft.perform (fb.data(), a.data(), true);
    int best = minLag;
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (a[(size_t) lag].real() > a[(size_t) best].real())
            best = lag;
    return best;
}
} // namespace

TEST (EchoTempo, TheDefaultEchoRepeatsOnTheHostsGrid)
{
    // The default echo: two taps of four sixteenths (grid "16", time 4).
    const Meter meters[] = { { 119.0, 4, 4 }, { 120.0, 4, 4 }, { 121.0, 4, 4 },
                             { 119.0, 6, 8 }, { 120.0, 6, 8 }, { 121.0, 6, 8 } };
    const double rate = 48000.0;
    for (const auto& m : meters)
    {
        const auto dry = play (m, false, rate);
        auto wet = play (m, true, rate);
        for (size_t i = 0; i < wet.size(); ++i)
            wet[i] -= dry[i];
        ASSERT_GT (listening::rms (wet), 1.0e-4) << "the echo sounds";

        // A sixteenth of the beat unit, four of them, at the whole tempo.
        const double expected = 4.0 * m.denominator * 0.0625 * 60.0 / m.bpm;
        const int lag = bestLag (dry, wet, (int) (0.1 * rate), (int) (1.5 * rate));
        EXPECT_NEAR (lag / rate, expected, 0.0015)
            << m.bpm << " bpm " << m.numerator << "/" << m.denominator;
    }
}

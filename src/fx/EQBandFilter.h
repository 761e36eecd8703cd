#pragma once

#include "amp/graph/BiquadFilter.h"

#include <array>
#include <vector>

/** A shelf or peak band of the EQ: at rest it has exactly the cookbook
    response of BiquadFilter with the same settings, but it runs as a
    trapezoidal state-variable filter whose settings glide.

    A direct-form biquad re-designed while it plays reads its past outputs
    with the new coefficients: a band lifted by 12 dB whose frequency jumps
    from the mids to the lowest octave turns the old ringing into a thump
    at full scale. The state-variable form keeps the meaning of its two
    integrators' state across a re-tuning, so a jump sounds as the two
    settings do. A re-design of a playing band still moves its frequency
    (in octaves), gain (in dB) and Q (in octaves) in a straight line from
    what is heard to the new settings over glideSeconds, re-tuning every
    glideStep samples, so that the output has no step where the mix of the
    integrators changes. The glide is kept short: a longer one dwells on
    the settings between, and a boost jumping from the treble to the lowest
    octave then lingers over the guitar's fundamentals, several dB louder
    than either end (measured: 4 dB with a 5 ms glide, 8 dB with 20 ms).

    The display reads the settings last prepared (their cookbook design),
    never a point of the glide. prepare and the display run with the EQ's
    mutex held; process and reset on the audio thread, or on any thread
    before the audio thread runs the band. */
class EQBandFilter : public RBJFilter
{
public:
    using RBJFilter::process;

    static constexpr double glideSeconds = 0.001;
    static constexpr int glideStep = 4;

    explicit EQBandFilter (int numChannels = 2);

    /** The band's settings, taken as BiquadFilter::prepare takes them and
        ignored where it ignores them. A band that has not played since it
        was built or reset takes them at once; a playing band glides. */
    void prepare (RBJFilterType type, float sampleRate, float freq, float q, float gainDb);

    void process (int numSamples, float* const* channels) override;
    void processMono (int numSamples, float* samples) override;
    void process (int channel, const float* input, float* output, int numSamples) override;
    void calculateMagnitudeResponse (const std::vector<float>& frequencies,
                                     std::vector<float>& magnitudesDb) const override;
    float magnitudeResponse (float frequency) const override;
    /** Clears the state and ends a glide: the settings last prepared hold. */
    void reset() override;
    float convertQ (float q) const override { return shape.convertQ (q); }

    bool isGliding() const { return glideLeft > 0; }

private:
    /** Settings on the scales they glide on. */
    struct Settings
    {
        double octaves = 0.0;   // log2 of the frequency in Hz
        double gainDb = 0.0;
        double qOctaves = 0.0;  // log2 of the user's Q
    };

    /** One state-variable tuning: a1..a3 run the two integrators, m0..m2
        mix input, band-pass and low-pass into the band's response. */
    struct Tuning
    {
        double a1 = 1.0, a2 = 0.0, a3 = 0.0;
        double m0 = 1.0, m1 = 0.0, m2 = 0.0;
    };

    struct State
    {
        double ic1 = 0.0, ic2 = 0.0;
    };

    Tuning tune (const Settings& s) const;
    /** Audio thread: the next glide step's tuning; how many samples it holds. */
    int stepGlide (int available);
    template <int Channels>
    void run (int numSamples, float* const* channels);
    static double tick (State& s, const Tuning& t, double x);

    BiquadFilter shape { 1 };          // the cookbook design of the settings prepared (display)
    RBJFilterType type = RBJFilterType::Peak;
    double sampleRate = 0.0;
    Settings target, from, heard;
    Tuning rest, running;
    int glideLength = 0, glideLeft = 0;
    bool played = false;               // processed since built or reset
    std::vector<State> states;
};

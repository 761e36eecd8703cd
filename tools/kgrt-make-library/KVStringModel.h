#pragma once

#include <cstdint>
#include <vector>

/** A plucked-string synthesiser for the generated sample library: a
    digital waveguide string (Karplus-Strong with a fractional delay, a
    frequency-dependent loss filter, pluck-position and pickup-position
    combs), a magnetic pickup (sensing the string's velocity, with its coil's
    resonance) and a small set of body resonators. Deterministic: the same
    settings and seed give the same samples. Loading-free, offline use only. */
class KVStringModel
{
public:
    struct Pluck
    {
        double frequency = 110.0;      // Hz at the end of any glide
        double seconds = 0.2;
        double velocity = 1.0;         // 0..1: level and brightness of the excitation
        double brightness = 0.6;       // 0..1: how little the loss filter damps high partials
        double decaySeconds = 3.0;     // T60 of the fundamental
        double pluckPosition = 0.18;   // fraction of the string from the bridge
        double pickupPosition = 0.12;  // fraction of the string from the bridge
        double glideSemitones = 0.0;   // start this far from the frequency ...
        double glideSeconds = 0.0;     // ... and reach it in this time
        double pickClick = 0.0;        // 0..1: a pick's short click at the attack
        double palmHz = 0.0;           // a palm on the strings by the bridge damps every partial
                                       // above this almost at once; 0 for none
        uint32_t seed = 1;
    };

    /** Bands of filtered noise for fret, scratch, slap and stroke noises. */
    struct Noise
    {
        double seconds = 0.1;          // the body, over which the band sweeps
        double centreHz = 1500.0;
        double endCentreHz = 1500.0;   // the band sweeps to here
        double q = 1.5;
        double attackSeconds = 0.002;
        double decaySeconds = 0.05;
        double thumpHz = 0.0;          // a decaying low sine under the noise (slaps), 0 for none
        double level = 0.5;
        uint32_t seed = 1;
        double tailSeconds = 0.0;       // after seconds the band rings on at its end centre this long ...
        double tailDbPerSecond = 0.0;   // ... fading this fast
    };

    static constexpr double sampleRate = 44100.0;

    static std::vector<float> render (const Pluck& pluck);
    static std::vector<float> renderNoise (const Noise& noise);

    /** Scales a take so its peak is the given level (nothing for silence). */
    static void normalise (std::vector<float>& samples, float peak);
};

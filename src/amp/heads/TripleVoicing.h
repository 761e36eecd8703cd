#pragma once

#include "amp/graph/GainHelperV2.h"

#include <array>
#include <vector>

/** The data a voicing of the triple head is built from: its filters, its
    four saturating bands, its gain stage and what each knob moves. */
namespace GAMP_MESATRIPLE
{
enum class Knob { gain, bass, middle, treble, presence };

/** A filter of an equaliser: a cookbook shelf or peak, or (kind lowPass) a
    Butterworth low-pass of the given order. Everything is built at 44.1 kHz. */
struct FilterSetup
{
    int kind;
    float frequency, q = 1.0f, gainDb = 0.0f;
    int order = 2;
};

enum class Shaper
{
    hardClip,            // a plain hard clipper
    hardClipEnvelope,    // a hard knee on a peak envelope
    softKneeEnvelope     // a soft knee on a peak envelope
};

/** One band's saturator and its fixed input and output levels in dB. */
struct BandSetup
{
    Shaper shaper;
    float thresholdDb, attack = 0.0f, release = 0.0f;
    bool lowpass = false;
    float lowpassHz = 0.0f;
    float inDb = 0.0f, outDb = 0.0f;
};

enum class Target
{
    filterGain,    // index: pre-EQ filter
    filterFreq,
    filterQ,
    bandInput,     // index: band
    bandOutput,
    bandLowpass,   // the band model's own low-pass frequency
    boostOutput    // the bass-boost branch's output level
};

/** A knob moving one quantity along a three-point curve, relative to its middle. */
struct BindingSetup
{
    Knob knob;
    Target target;
    int index;
    GainHelperV2 curve;
};

/** A tone knob's curve through knob 0, 5 and 10. */
inline GainHelperV2 toneCurve (float y0, float y1, float y2) { return { 0.0f, 5.0f, 10.0f, y0, y1, y2 }; }

/** A constant level on the gain knob. */
inline GainHelperV2 flatCurve (float dB) { return { 0.0f, 5.0f, 10.0f, dB, dB, dB }; }
/** The gain knob's pull on the bass boost: 18 dB down at gain 0. */
inline GainHelperV2 boostGainCurve() { return { 0.0f, 10.0f, 10.0f, -36.0f, -18.0f, -18.0f }; }
/** A pre-EQ curve of channels 2 and 3 on the gain knob: flat up to 1.5. */
inline GainHelperV2 preEQGainCurve (float y0, float y1, float y2) { return { 0.0f, 1.5f, 10.0f, y0, y1, y2 }; }

/** Envelope-following bands at -18 dB with their own low-pass. */
inline BandSetup hardKneeBand (float attack, float release, float lowpassHz, float inDb, float outDb)
{
    return { Shaper::hardClipEnvelope, -18.0f, attack, release, true, lowpassHz, inDb, outDb };
}
inline BandSetup softKneeBand (float attack, float release, float lowpassHz, float inDb, float outDb)
{
    return { Shaper::softKneeEnvelope, -18.0f, attack, release, true, lowpassHz, inDb, outDb };
}

struct ChainSetup
{
    std::vector<FilterSetup> preEQ;
    /** The order the pre-EQ filters run in; empty runs them as listed. */
    std::vector<int> preEQOrder;
    std::array<float, 5> bandEdges;
    std::array<BandSetup, 4> bands;
    GainHelperV2 inputGain, outputTrim;   // on the gain knob
    float initialGain;
    std::vector<FilterSetup> postEQ;
    bool bassBoost;
    std::vector<BindingSetup> bindings;
};
} // namespace GAMP_MESATRIPLE

/*
 * Describes three voicings that share knob routing but differ in pre-EQ, bands, levels and most
 * curve values. Each Voice is turned by voicing() into a ChainSetup whose bindings link knobs to
 * filters, bands and the bass boost. Many gain curves read their starting value from the voice's
 * own pre-EQ, so the base setting and the curve cannot drift apart. The finished list goes to
 * TripleChannel, which gets the starting voicing by index.
 */
#include "amp/heads/Ch3Module.h"

#include "amp/graph/KVAmpFilter.h"

namespace GAMP_MESATRIPLE
{
namespace
{
// These index both the vector made by preEQ() and the binding targets, so the order here and there
// must agree.
enum { lowShelf = 0, lowPeak = 1, midPeak = 2, highPeak = 3, lowPass = 4 };
constexpr std::array<float, 5> edges { 20.0f, 100.0f, 360.0f, 1800.0f, 20000.0f };

using Curve = std::array<float, 3>;
// Lets a voice keep its three curve values as a plain array and pass them to toneCurve in one
// piece.
GainHelperV2 tone (const Curve& c) { return toneCurve (c[0], c[1], c[2]); }

struct Voice
{
    // Must hold all five filters in enum order, since voicing() indexes it up to lowPass, which is
    // 4.
    std::vector<FilterSetup> preEQ;
    std::array<BandSetup, 4> bands;
    // A whole curve and not just an end value, because mod bends early: 6 at gain 1.5, then 42 at
    // gain 10. The other two have no such bend.
    GainHelperV2 input;
    float trimDb;
    std::vector<FilterSetup> postEQ;
    bool bassBoost;
    // True for mod and raw, where full gain takes the middle peak from -2.5 down to -4 dB. In vin
    // the gain knob leaves that peak alone.
    bool gainMovesMid;
    float highPeakHzAtGain10, highPeakDbAtGain10;
    // The second curve, bassLow, changes meaning with bassBoost: it sets the boost level when that
    // is on and the lowest band's output when it is off. The middle entries of bassShelf,
    // middleLowPeak, middleMidPeak and trebleHighPeak equal the gains passed to preEQ(), so keep
    // them in step.
    Curve bassShelf, bassLow, middleLowPeak, middleMidPeak, middleBand, trebleHighPeak, trebleBand;
};

// The arguments are the parts that vary by voice. The 1300 Hz of the fourth filter is fixed and is
// repeated as the start of its gain curve in voicing(), so the two must change together.
std::vector<FilterSetup> preEQ (float shelfQ, float shelfDb, float lowHz, float lowDb, float midHz, float midDb,
                               float highDb, float lowPassHz)
{
    return { { KVAmpFilter::lowShelf, 100.0f, shelfQ, shelfDb },
             { KVAmpFilter::peak, lowHz, 0.5f, lowDb },
             { KVAmpFilter::peak, midHz, 0.75f, midDb },
             { KVAmpFilter::peak, 1300.0f, 0.6f, highDb },
             { KVAmpFilter::lowPass, lowPassHz } };
}

ChainSetup voicing (const Voice& v)
{
    using K = Knob;
    using T = Target;
    const auto& f = v.preEQ;
    ChainSetup s { f, {}, edges, v.bands, v.input, flatCurve (v.trimDb), 10.0f, v.postEQ, v.bassBoost, {} };
    // A reference into s, so each push lands in the setup that is returned.
    auto& b = s.bindings;
    if (v.gainMovesMid)
        b.push_back ({ K::gain, T::filterGain, midPeak, preEQGainCurve (f[midPeak].gainDb, f[midPeak].gainDb, -4.0f) });
    b.push_back ({ K::gain, T::filterFreq, highPeak, preEQGainCurve (1300.0f, 1300.0f, v.highPeakHzAtGain10) });
    b.push_back ({ K::gain, T::filterGain, highPeak, preEQGainCurve (f[highPeak].gainDb, f[highPeak].gainDb, v.highPeakDbAtGain10) });
    // The first two points come from the voice, the last is common: mod closes from 2000 to 1200
    // Hz, vin and raw from 2200 to 1200 Hz.
    b.push_back ({ K::gain, T::filterFreq, lowPass, preEQGainCurve (f[lowPass].frequency, f[lowPass].frequency, 1200.0f) });
    b.push_back ({ K::bass, T::filterGain, lowShelf, tone (v.bassShelf) });
    // Without the bass boost, the bass knob moves the lowest band instead.
    b.push_back ({ K::bass, v.bassBoost ? T::boostOutput : T::bandOutput, 0, tone (v.bassLow) });
    // This curve falls while the next one rises: in mod, turning middle from 0 to 10 takes the low
    // peak from 12 to 7.5 dB and the middle peak from -5.5 to 1.5 dB.
    b.push_back ({ K::middle, T::filterGain, lowPeak, tone (v.middleLowPeak) });
    b.push_back ({ K::middle, T::filterGain, midPeak, tone (v.middleMidPeak) });
    b.push_back ({ K::middle, T::bandOutput, 1, tone (v.middleBand) });
    b.push_back ({ K::treble, T::filterGain, highPeak, tone (v.trebleHighPeak) });
    b.push_back ({ K::treble, T::bandOutput, 2, tone (v.trebleBand) });
    b.push_back ({ K::presence, T::bandLowpass, 2, toneCurve (3000.0f, 9000.0f, 20000.0f) });
    b.push_back ({ K::presence, T::bandLowpass, 3, toneCurve (3000.0f, 9000.0f, 20000.0f) });
    if (v.bassBoost)
        b.push_back ({ K::gain, T::boostOutput, 0, boostGainCurve() });
    return s;
}

std::vector<ChainSetup> voicings()
{
    // Shared by mod and vin; raw builds its own top band with 3 dB less output.
    const BandSetup upperBand = softKneeBand (0.02f, 0.2f, 9000.0f, 0.0f, 0.0f);
    const Voice mod {
        preEQ (0.8f, -26.0f, 120.0f, 8.5f, 500.0f, -2.5f, 6.0f, 2000.0f),
        { { { Shaper::hardClip, -18.0f, 0.0f, 0.0f, false, 0.0f, -9.0f, -6.0f },
            hardKneeBand (0.01f, 0.1f, 3000.0f, -3.0f, 3.0f),
            softKneeBand (0.016f, 0.16f, 9000.0f, 3.0f, 10.0f),
            upperBand } },
        { 0.0f, 1.5f, 10.0f, 0.0f, 6.0f, 42.0f }, -9.0f,
        { { KVAmpFilter::highShelf, 1500.0f, 1.0f, 3.0f } },
        true, true, 900.0f, 3.0f,
        { -36.0f, -26.0f, -18.0f }, { -36.0f, -18.0f, -12.0f }, { 12.0f, 8.5f, 7.5f }, { -5.5f, -2.5f, 1.5f },
        { -6.0f, 3.0f, 6.0f }, { 3.0f, 6.0f, 9.0f }, { 4.0f, 10.0f, 13.0f }
    };
    const Voice vin {
        preEQ (0.8f, -20.0f, 150.0f, 8.5f, 550.0f, -3.0f, 8.0f, 2200.0f),
        { { hardKneeBand (0.01f, 0.1f, 1000.0f, 0.0f, -3.0f),
            hardKneeBand (0.01f, 0.1f, 3000.0f, 3.0f, 3.0f),
            softKneeBand (0.016f, 0.16f, 9000.0f, 0.0f, 9.0f),
            upperBand } },
        { 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 45.0f }, -9.0f,
        { { KVAmpFilter::highShelf, 1800.0f, 1.0f, 3.0f } },
        true, false, 1100.0f, 4.0f,
        { -30.0f, -20.0f, -12.0f }, { -36.0f, -18.0f, -12.0f }, { 12.0f, 8.5f, 7.5f }, { -6.0f, -3.0f, 1.0f },
        { -6.0f, 3.0f, 6.0f }, { 5.0f, 8.0f, 11.0f }, { 3.0f, 9.0f, 12.0f }
    };
    // The hardest driven of the three, with an input curve ending at 51, and the deepest trim at
    // -11. The boost is off, so the bassLow values here are band output levels.
    const Voice raw {
        preEQ (0.7f, -15.0f, 140.0f, 12.0f, 500.0f, -2.5f, 7.5f, 2200.0f),
        { { hardKneeBand (0.01f, 0.1f, 1000.0f, 0.0f, 0.0f),
            hardKneeBand (0.01f, 0.1f, 3000.0f, 3.0f, 0.0f),
            softKneeBand (0.016f, 0.16f, 9000.0f, 0.0f, 10.0f),
            softKneeBand (0.02f, 0.2f, 9000.0f, 0.0f, -3.0f) } },
        { 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 51.0f }, -11.0f,
        { { KVAmpFilter::peak, 500.0f, 1.0f, 3.0f }, { KVAmpFilter::highShelf, 1500.0f, 1.0f, 3.0f } },
        false, true, 900.0f, 4.0f,
        { -25.0f, -15.0f, -7.0f }, { -9.0f, 0.0f, 6.0f }, { 15.5f, 12.0f, 11.0f }, { -5.5f, -2.5f, 1.5f },
        { -9.0f, 0.0f, 6.0f }, { 4.5f, 7.5f, 10.5f }, { -9.0f, -3.0f, 0.0f }
    };
    // Listed in Mode order, since the constructor selects the starting voicing by its index.
    return { voicing (mod), voicing (vin), voicing (raw) };
}
} // namespace

// The channel starts in Raw, and plays Raw: the recorded mode is always the
// voicing that sounds.
Ch3Module::Ch3Module() : TripleChannel (voicings(), raw) {}
} // namespace GAMP_MESATRIPLE

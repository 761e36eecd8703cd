/*
 * Builds three voicings for a channel from one shared recipe. A Voice holds only what differs
 * between them, voicing() merges it with the common pre-EQ and knob curves into a ChainSetup, and
 * voicings() lists the results for the TripleChannel constructor. The helpers sit in an unnamed
 * namespace because sibling channels define their own Voice, edges and voicing() under the same
 * outer namespace, and the two Voice types differ.
 */
#include "amp/heads/Ch2Module.h"

#include "amp/graph/KVAmpFilter.h"

namespace GAMP_MESATRIPLE
{
namespace
{
// Positions in the pre-EQ table of voicing(); the bindings use them as target indexes, so both
// must keep the same order.
enum { lowShelf = 0, lowPeak = 1, midPeak = 2, highPeak = 3, lowPass = 4 };
constexpr std::array<float, 5> edges { 20.0f, 150.0f, 400.0f, 3000.0f, 20000.0f };

// The first two knob points coincide, leaving a single run from 0 at gain 0 to top at gain 10.
// Only the end value differs between voicings.
GainHelperV2 inputCurve (float top) { return { 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, top }; }

// Filled by position in voicings(), so a new or moved field means changing all three initialisers.
struct Voice
{
    std::array<BandSetup, 4> bands;
    float inputTop, trimDb;
    FilterSetup postMid, postShelf;
    bool bassBoost;
    float middleBand0, middleBand2;             // band 2 output at middle 0 and 10
    // The 3 and 4 count bands from one, while the bindings count from zero: presence3 goes to
    // index 2 and presence4 to index 3. Each holds low-pass frequencies in Hz for rising presence.
    float presence3[3], presence4[3];
};

ChainSetup voicing (const Voice& v)
{
    using K = Knob;
    using T = Target;
    // The pre-EQ curves pass through the values in the filter rows: the low peak's 7 dB is also
    // the start of its gain curve and the middle of its bass curve. Edit them together, or the
    // knobs no longer meet the base setting.
    ChainSetup s {
        { { KVAmpFilter::lowShelf, 100.0f, 0.7f, -18.0f },
          { KVAmpFilter::peak, 140.0f, 0.75f, 7.0f },
          { KVAmpFilter::peak, 380.0f, 0.75f, -2.0f },
          { KVAmpFilter::peak, 1500.0f, 0.5f, 5.0f },
          { KVAmpFilter::lowPass, 1800.0f } },
        {},
        edges,
        v.bands,
        inputCurve (v.inputTop),
        flatCurve (v.trimDb),
        0.0f,
        { v.postMid, v.postShelf },
        v.bassBoost,
        { { K::gain, T::filterGain, lowShelf, preEQGainCurve (-18.0f, -18.0f, -12.0f) },
          { K::gain, T::filterGain, lowPeak, preEQGainCurve (7.0f, 7.0f, 9.0f) },
          { K::gain, T::filterGain, midPeak, preEQGainCurve (-2.0f, -2.0f, 0.0f) },
          { K::gain, T::filterFreq, highPeak, preEQGainCurve (1500.0f, 1500.0f, 1100.0f) },
          { K::gain, T::filterFreq, lowPass, preEQGainCurve (1800.0f, 1800.0f, 1300.0f) },
          { K::bass, T::filterGain, lowShelf, toneCurve (-26.0f, -18.0f, -15.0f) },
          { K::bass, T::filterGain, lowPeak, toneCurve (-2.0f, 7.0f, 10.0f) } }
    };
    // Without the bass boost, the bass knob moves the lowest band instead.
    if (v.bassBoost)
        s.bindings.push_back ({ K::bass, T::boostOutput, 0, toneCurve (-36.0f, -18.0f, -12.0f) });
    else
        s.bindings.push_back ({ K::bass, T::bandOutput, 0, toneCurve (-3.0f, 0.0f, 3.0f) });
    s.bindings.push_back ({ K::middle, T::filterGain, midPeak, toneCurve (-11.0f, -2.0f, 4.0f) });
    s.bindings.push_back ({ K::middle, T::bandOutput, 1, toneCurve (v.middleBand0, 0.0f, v.middleBand2) });
    s.bindings.push_back ({ K::treble, T::filterGain, highPeak, toneCurve (1.0f, 5.0f, 9.0f) });
    s.bindings.push_back ({ K::treble, T::bandOutput, 2, toneCurve (8.0f, 12.0f, 16.0f) });
    s.bindings.push_back ({ K::presence, T::bandLowpass, 2, toneCurve (v.presence3[0], v.presence3[1], v.presence3[2]) });
    s.bindings.push_back ({ K::presence, T::bandLowpass, 3, toneCurve (v.presence4[0], v.presence4[1], v.presence4[2]) });
    // The boost level answers to two knobs, bass above and gain here; both bindings exist only
    // when the boost is switched on.
    if (v.bassBoost)
        s.bindings.push_back ({ K::gain, T::boostOutput, 0, boostGainCurve() });
    return s;
}

std::vector<ChainSetup> voicings()
{
    const Voice mod {
        { { hardKneeBand (0.01f, 0.1f, 1000.0f, -3.0f, 0.0f), hardKneeBand (0.01f, 0.1f, 3000.0f, 0.0f, 0.0f),
            softKneeBand (0.015f, 0.15f, 9000.0f, 3.0f, 12.0f), hardKneeBand (0.02f, 0.2f, 9000.0f, 0.0f, 0.0f) } },
        39.0f, -9.0f,
        { KVAmpFilter::peak, 750.0f, 1.0f, -3.0f }, { KVAmpFilter::highShelf, 2000.0f, 1.0f, 5.0f },
        true, -9.0f, 6.0f,
        { 3500.0f, 9000.0f, 20000.0f }, { 4500.0f, 9000.0f, 20000.0f }
    };
    const Voice vin {
        { { hardKneeBand (0.01f, 0.1f, 1000.0f, -3.0f, -6.0f), hardKneeBand (0.01f, 0.1f, 3000.0f, 3.0f, 0.0f),
            softKneeBand (0.015f, 0.15f, 9000.0f, 0.0f, 6.0f), softKneeBand (0.02f, 0.2f, 9000.0f, 0.0f, -3.0f) } },
        42.0f, -5.0f,
        { KVAmpFilter::peak, 700.0f, 1.0f, -3.0f }, { KVAmpFilter::highShelf, 1500.0f, 1.0f, 6.0f },
        true, -3.0f, 3.0f,
        { 3500.0f, 6500.0f, 8500.0f }, { 4500.0f, 7500.0f, 9500.0f }
    };
    // The post-EQ is copied from mod, so retuning mod's post filters retunes this voicing as well.
    // With the boost off, the bass knob acts on the lowest band's output.
    const Voice raw {
        { { hardKneeBand (0.01f, 0.1f, 1000.0f, -3.0f, -3.0f), hardKneeBand (0.01f, 0.1f, 3000.0f, 0.0f, 0.0f),
            hardKneeBand (0.015f, 0.15f, 6500.0f, 3.0f, 10.0f), hardKneeBand (0.02f, 0.2f, 7500.0f, 0.0f, -3.0f) } },
        45.0f, -9.0f,
        mod.postMid, mod.postShelf,
        false, -3.0f, 3.0f,
        { 3500.0f, 6500.0f, 8500.0f }, { 4500.0f, 7500.0f, 9500.0f }
    };
    // The order must follow the Mode enum, because the constructor passes raw, which is 2, as the
    // starting index.
    return { voicing (mod), voicing (vin), voicing (raw) };
}
} // namespace

Ch2Module::Ch2Module() : TripleChannel (voicings(), raw) {}
} // namespace GAMP_MESATRIPLE

/*
 * Supplies the data for a two-voicing channel; the processing itself lies in TripleChannel. Two
 * functions each return a ChainSetup holding pre-EQ filters, band edges, four clipping bands,
 * level curves, post-EQ and a list of knob bindings. The constructor hands both to the base class
 * together with the index of the one to start with. Each binding names a knob, a kind of target,
 * the index of that target and a curve, so the filter and band positions in the tables are what
 * ties a knob to a sound.
 */
#include "amp/heads/Ch1Module.h"

#include "amp/graph/KVAmpFilter.h"

namespace GAMP_MESATRIPLE
{
namespace
{
// Pre-EQ filters: 0 low shelf, 1 low-pass (runs last), 2..5 peaks.
enum { shelf = 0, lowPass = 1, lowPeak = 2, midPeak = 3, upperPeak = 4, presencePeak = 5 };
// The low-pass sits at index 1 in the filter tables but has to run after the peaks, so the running
// order is given apart from the storage order. Bindings use the storage index, so reordering this
// list does not change which filter a knob moves.
const std::vector<int> preEQOrder { shelf, lowPeak, midPeak, upperPeak, presencePeak, lowPass };
// Five edges bound four bands: index 1, for example, spans 120 to 500 Hz. The band rows and the
// band bindings below count in the same order, from 0.
constexpr std::array<float, 5> edges { 20.0f, 120.0f, 500.0f, 3000.0f, 20000.0f };

// Fixes the knob points at 0, 2.5 and 10, so a caller gives only the three values. Many curves
// here repeat the first value, which keeps the target still up to 2.5 and moves it only above
// that.
GainHelperV2 onGain (float y0, float y1, float y2) { return { 0.0f, 2.5f, 10.0f, y0, y1, y2 }; }

// The middle value of a tone curve here repeats the setting in the filter or band row, and so do
// the first two values of a gain curve. The shelf's -30 dB, for example, stands in its row, in the
// gain curve and in the middle of the bass curve, so change all of them together.
ChainSetup pushedVoicing()
{
    using K = Knob;
    using T = Target;
    // The fields are filled by position, so a row moved or left out shifts the meaning of what
    // follows. Input level rises from 0 to 42 over the gain knob, while the output trim stays at
    // -6 throughout.
    return {
        { { KVAmpFilter::lowShelf, 100.0f, 0.5f, -30.0f },
          { KVAmpFilter::lowPass, 2000.0f },
          { KVAmpFilter::peak, 150.0f, 0.5f, 3.0f },
          { KVAmpFilter::peak, 950.0f, 1.0f, 0.0f },
          { KVAmpFilter::peak, 2000.0f, 0.5f, 0.0f },
          { KVAmpFilter::peak, 2500.0f, 0.3f, 0.0f } },
        preEQOrder,
        edges,
        { { { Shaper::hardClipEnvelope, -18.0f, 0.01f, 0.1f, true, 1000.0f, 3.0f, -6.0f },
            { Shaper::hardClipEnvelope, -18.0f, 0.01f, 0.1f, true, 3000.0f, 0.0f, 0.0f },
            { Shaper::softKneeEnvelope, -18.0f, 0.015f, 0.15f, true, 9000.0f, 0.0f, 6.0f },
            { Shaper::softKneeEnvelope, -18.0f, 0.02f, 0.2f, true, 9000.0f, -3.0f, -3.0f } } },
        { 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 42.0f },
        { 0.0f, 3.0f, 10.0f, -6.0f, -6.0f, -6.0f },
        3.0f,
        { { KVAmpFilter::peak, 1000.0f, 1.0f, -3.0f }, { KVAmpFilter::highShelf, 1500.0f, 1.0f, 3.0f } },
        false,
        { { K::gain, T::filterGain, shelf, onGain (-30.0f, -30.0f, -19.0f) },
          { K::gain, T::filterFreq, lowPeak, onGain (150.0f, 150.0f, 220.0f) },
          { K::gain, T::filterGain, lowPeak, onGain (3.0f, 3.0f, 9.0f) },
          { K::gain, T::filterQ, lowPeak, onGain (0.5f, 0.5f, 0.3f) },
          { K::gain, T::filterFreq, lowPass, onGain (2000.0f, 2000.0f, 1800.0f) },
          { K::bass, T::filterGain, shelf, toneCurve (-39.0f, -30.0f, -21.0f) },
          { K::bass, T::filterGain, lowPeak, toneCurve (0.0f, 3.0f, 3.0f) },
          { K::bass, T::bandOutput, 0, toneCurve (-12.0f, -6.0f, 0.0f) },
          { K::middle, T::filterGain, midPeak, toneCurve (-9.0f, 0.0f, 9.0f) },
          { K::middle, T::bandOutput, 1, toneCurve (-3.0f, 0.0f, 3.0f) },
          { K::treble, T::filterFreq, lowPass, toneCurve (1200.0f, 2000.0f, 3000.0f) },
          { K::treble, T::bandOutput, 2, toneCurve (0.0f, 6.0f, 9.0f) },
          { K::presence, T::bandLowpass, 2, toneCurve (3000.0f, 9000.0f, 20000.0f) },
          { K::presence, T::bandLowpass, 3, toneCurve (3000.0f, 9000.0f, 20000.0f) } }
    };
}

// Here the output trim follows the gain knob too: while the input curve climbs from 3 to 42, the
// trim drops from -6 to -15 to hold back the added level.
ChainSetup cleanVoicing()
{
    using K = Knob;
    using T = Target;
    // Band fields left out take BandSetup's defaults. At full gain the lowest band is driven 6 dB
    // harder and brought back 12 dB lower, so it clips more yet sits further down in the mix.
    return {
        { { KVAmpFilter::lowShelf, 40.0f, 0.5f, -15.0f },
          { KVAmpFilter::lowPass, 3800.0f },
          { KVAmpFilter::peak, 50.0f, 0.4f, 3.0f },
          { KVAmpFilter::peak, 600.0f, 0.4f, -5.5f },
          { KVAmpFilter::peak, 2000.0f, 0.4f, 6.5f },
          { KVAmpFilter::peak, 2500.0f, 1.0f, 0.0f } },
        preEQOrder,
        edges,
        { { { Shaper::hardClip, -9.0f },
            { Shaper::hardClipEnvelope, -9.0f, 0.01f, 0.1f },
            { Shaper::hardClipEnvelope, -9.0f, 0.015f, 0.15f },
            { Shaper::hardClipEnvelope, -9.0f, 0.02f, 0.2f } } },
        onGain (-9.0f, 3.0f, 42.0f),
        onGain (-12.0f, -6.0f, -15.0f),
        3.0f,
        {},
        false,
        { { K::gain, T::filterGain, shelf, onGain (-15.0f, -15.0f, -4.0f) },
          { K::gain, T::filterFreq, lowPeak, onGain (50.0f, 50.0f, 80.0f) },
          { K::gain, T::filterGain, lowPeak, onGain (3.0f, 3.0f, 4.5f) },
          { K::gain, T::filterGain, midPeak, onGain (-5.5f, -5.5f, 0.0f) },
          { K::gain, T::filterGain, upperPeak, onGain (6.5f, 6.5f, 1.0f) },
          { K::gain, T::filterFreq, lowPass, onGain (3800.0f, 3800.0f, 2500.0f) },
          { K::gain, T::bandInput, 0, onGain (0.0f, 0.0f, 6.0f) },
          { K::gain, T::bandOutput, 0, onGain (0.0f, 0.0f, -12.0f) },
          { K::gain, T::bandInput, 1, onGain (0.0f, 0.0f, 3.0f) },
          { K::gain, T::bandOutput, 2, onGain (0.0f, 0.0f, 6.0f) },
          { K::bass, T::filterGain, shelf, toneCurve (-25.0f, -15.0f, -5.0f) },
          { K::bass, T::filterGain, lowPeak, toneCurve (0.0f, 3.0f, 9.0f) },
          { K::bass, T::bandOutput, 1, toneCurve (-3.0f, 0.0f, 3.0f) },
          { K::middle, T::filterGain, midPeak, toneCurve (-17.5f, -5.5f, -6.5f) },
          { K::treble, T::filterFreq, lowPass, toneCurve (2100.0f, 3800.0f, 5700.0f) },
          { K::treble, T::bandOutput, 2, toneCurve (3.0f, 6.0f, 9.0f) },
          { K::presence, T::filterGain, presencePeak, toneCurve (-15.0f, 0.0f, 12.0f) } }
    };
}
} // namespace

// The list order has to match the Mode enum, since clean is passed as an index: pushed is entry 0
// and clean is entry 1.
Ch1Module::Ch1Module() : TripleChannel ({ pushedVoicing(), cleanVoicing() }, clean) {}
} // namespace GAMP_MESATRIPLE

/*
 * Builds a head whose tone knobs follow the gain stage: voicing EQ, oversampled two-band volume,
 * bass, middle, treble, master. Each tone knob drives its own filter and also reaches back into
 * the voicing or the volume bands, through curves of three knob positions followed by three
 * values. setBright swaps the whole voicing.
 */
#include "amp/heads/KVGuitarAmpTwinReverb.h"

namespace GAMP_TWIN
{
FundamentalEQ::FundamentalEQ()
{
    f1.setupRBJ (KVAmpFilter::lowShelf, 44100.0f, 50.0f, 0.75f, -18.0f);
    f2.setupRBJ (KVAmpFilter::peak, 44100.0f, 450.0f, 0.6f, -13.0f);
    f3.setupRBJ (KVAmpFilter::highShelf, 44100.0f, 1800.0f, 0.5f, 9.0f);
    f4.createLPF (44100.0f, 13000.0f, 1.0f, 4);
    for (auto* f : { &f1, &f2, &f3, &f4 })
        addSubProcessor (f);
}

// The filter starts flat at 0 dB; the head's constructor attaches the knob's gain curve.
FilterKnob::FilterKnob (int kind, float hz, float q) : SingleValueControl (5.5f)
{
    filter.setupRBJ (kind, 44100.0f, hz, q, 0.0f);
    addSubProcessor (&filter);
}

VolumeControlTwin::VolumeControlTwin()
    : VolumeControl (3.5f),
      postGainWrap (this, { 1.0f, 3.5f, 10.0f, -6.0f, 0.0f, -8.0f }),
      lowBand (std::make_unique<CMModelARSmooth> (CMModel::TableWhenChosen {}, -6.0f, 0.12f, 1.2f, 3000.0f)),
      highBand (std::make_unique<CMModelARSmooth> (CMModel::TableWhenChosen {}, -6.0f, 0.15f, 1.5f, 9000.0f))
{
    // Both bands share one drive curve, so the knob raises them equally: +24 dB into each at 10,
    // with postGainWrap taking 8 dB off afterwards. That is why no gain stage is set ahead of the
    // bands.
    lowBand.addInputGainControl (this, { 1.0f, 3.5f, 10.0f, -3.0f, 0.0f, 24.0f });
    highBand.addInputGainControl (this, { 1.0f, 3.5f, 10.0f, -3.0f, 0.0f, 24.0f });
    distortion.addBandCompressor (&lowBand.getModel(), 20.0f, 750.0f);
    distortion.addBandCompressor (&highBand.getModel(), 750.0f, 20000.0f);
    setGainStages (nullptr, &postGainWrap);
}
} // namespace GAMP_TWIN

KVGuitarAmpTwinReverb::KVGuitarAmpTwinReverb()
    : master ({ 1.0f, 5.5f, 10.0f, -18.0f, 0.0f, 9.0f }, 5.5f)
{
    bass.filter.addGainControl (&bass, { 1.0f, 5.5f, 10.0f, -3.0f, 0.0f, 9.0f });
    middle.filter.addGainControl (&middle, { 1.0f, 5.5f, 10.0f, -6.0f, 0.0f, 6.0f });
    treble.filter.addGainControl (&treble, { 1.0f, 5.5f, 10.0f, -6.0f, 0.0f, 6.0f });

    // Turning bass down to 1 raises the low cut's corner from 50 to 300 Hz; from 5.5 up it stays
    // at 50.
    eq.f1.addFreqControl (&bass, { 1.0f, 5.5f, 10.0f, 300.0f, 50.0f, 50.0f });
    eq.f2.addGainControl (&middle, { 1.0f, 5.5f, 10.0f, -21.0f, -13.0f, -5.0f });
    // The middle values, 3000 and 9000, repeat the last figures given to the two band models.
    volume.lowPassOf (volume.lowBand).addFreqControl (&treble, { 1.0f, 5.5f, 10.0f, 1000.0f, 3000.0f, 20000.0f });
    volume.lowPassOf (volume.highBand).addFreqControl (&treble, { 1.0f, 5.5f, 10.0f, 2500.0f, 9000.0f, 20000.0f });

    addSubProcessor (&eq);
    addSubProcessor (&oversampling);
    addSubProcessor (&bass);
    addSubProcessor (&middle);
    addSubProcessor (&treble);
    addSubProcessor (&master);
}

void KVGuitarAmpTwinReverb::setBright (bool on)
{
    if (on == bright)
        return;
    bright = on;
    // The values for off repeat the FundamentalEQ constructor, Q of f2 included, so both places
    // must change together for bright to return to the starting sound.
    eq.f1.setInitFreq (on ? 20.0f : 50.0f);
    eq.f1.setBaseGain (on ? -21.0f : -18.0f);
    eq.f1.updateGainFromControls();
    eq.f2.setInitFreq (on ? 600.0f : 450.0f);
    eq.f2.setBaseGain (on ? -10.0f : -13.0f);
    eq.f2.updateGainFromControls();
    eq.f2.changeQ (on ? 0.5f : 0.6f);
    eq.f3.setInitFreq (on ? 4600.0f : 1800.0f);
    eq.f3.setBaseGain (on ? 18.0f : 9.0f);
    eq.f3.updateGainFromControls();
    eq.f4.setInitFreq (on ? 15000.0f : 13000.0f);
}

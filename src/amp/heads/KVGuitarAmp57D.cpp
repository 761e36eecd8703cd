/*
 * Builds an amplifier as a chain of EQ, tone, oversampled stage and master level, with knob curves
 * whose points run from 1 to 12. The constructors set each filter's resting values and then attach
 * the curves that move them.
 */
#include "amp/heads/KVGuitarAmp57D.h"

namespace GAMP_57
{
FundalmentalEQ::FundalmentalEQ()
{
    lowShelf.setupRBJ (KVAmpFilter::lowShelf, 44100.0f, 30.0f, 1.0f, -6.0f);
    peak.setupRBJ (KVAmpFilter::peak, 44100.0f, 50.0f, 0.35f, 6.0f);
    highShelf.setupRBJ (KVAmpFilter::highShelf, 44100.0f, 90.0f, 0.5f, 0.0f);
    lowPass.createLPF (44100.0f, 15000.0f, 1.0f, 3);
    for (auto* f : { &lowShelf, &peak, &highShelf, &lowPass })
        addSubProcessor (f);
}

ToneControl::ToneControl() : SingleValueControl (6.0f)
{
    filterA.setupRBJ (KVAmpFilter::highShelf, 44100.0f, 4000.0f, 0.5f, 0.0f);
    filterB.setupRBJ (KVAmpFilter::highShelf, 44100.0f, 300.0f, 0.6f, 0.0f);
    // The two shelves split the knob's travel. Below 6 only filterA moves, cutting up to 36 dB;
    // above 6 only filterB moves, adding up to 15 dB. At 6 both are flat.
    filterA.addGainControl (this, { 1.0f, 6.0f, 12.0f, -36.0f, 0.0f, 0.0f });
    filterB.addGainControl (this, { 1.0f, 6.0f, 12.0f, 0.0f, 0.0f, 15.0f });
    addSubProcessor (&filterA);
    addSubProcessor (&filterB);
}

VolumeControl57::VolumeControl57()
    : VolumeControl (3.5f),
      postGainWrap (this, { 1.0f, 3.5f, 12.0f, -9.0f, -3.0f, -9.0f }),
      compressorWrap (std::make_unique<CMModelARSmooth> (CMModel::TableWhenChosen {}, -3.0f, 0.1f, 0.2f, 15000.0f))
{
    // More volume drives the compressor harder, up to 21 dB, while the gain after it drops to -9
    // dB and the low-pass closes to 9000 Hz.
    compressorWrap.addInputGainControl (this, { 1.0f, 3.5f, 12.0f, -3.0f, 0.0f, 21.0f });
    getModel().getLowpass().addFreqControl (this, { 1.0f, 3.5f, 12.0f, 20000.0f, 15000.0f, 9000.0f });
    distortion.addBandCompressor (&compressorWrap.getModel(), 20.0f, 20000.0f);
    // Null in first place: there is no gain stage ahead of the distortion, only the one after it.
    setGainStages (nullptr, &postGainWrap);
}
} // namespace GAMP_57

KVGuitarAmp57D::KVGuitarAmp57D()
    : master ({ 1.0f, 6.0f, 12.0f, -18.0f, 0.0f, 9.0f }, 6.0f)
{
    // These curves hold still from 1 to 5 at the values set in the EQ's constructor, and move only
    // above 5.
    eq.lowShelf.addGainControl (&gain, { 1.0f, 5.0f, 12.0f, -6.0f, -6.0f, 0.0f });
    eq.peak.addFreqControl (&gain, { 1.0f, 5.0f, 12.0f, 50.0f, 50.0f, 60.0f });
    eq.peak.addQControl (&gain, { 1.0f, 5.0f, 12.0f, 0.35f, 0.35f, 0.3f });
    eq.highShelf.addGainControl (&gain, { 1.0f, 5.0f, 12.0f, 0.0f, 0.0f, 5.0f });

    addSubProcessor (&eq);
    addSubProcessor (&tone);
    addSubProcessor (&oversampling);
    addSubProcessor (&master);
}

/*
 * Runs a high-gain head as two parallel paths. The main path goes in place through pre-EQ, middle,
 * the oversampled four-band gain stage and post-EQ, while a copy of the untouched input feeds the
 * bass boost; the two are summed ahead of the master. Most knobs work at several points at once,
 * through curves of three knob positions followed by three values, which the head's constructor
 * attaches. The process overloads cut a call into frames that fit the dry buffers, and
 * processFrame does the work.
 */
#include "amp/heads/KVGuitarAmpJCM800.h"

#include <algorithm>

namespace GAMP_JCM800
{
// These figures match the curves in the head's constructor at volume 2.5 and bass and treble 5,
// the knobs' starting positions, so a change to one belongs in the other as well.
FundalmentalEQ::FundalmentalEQ()
{
    f1.setupRBJ (KVAmpFilter::lowShelf, 44100.0f, 100.0f, 0.8f, -24.0f);
    f2.setupRBJ (KVAmpFilter::peak, 44100.0f, 300.0f, 0.5f, -5.0f);
    f3.setupRBJ (KVAmpFilter::highShelf, 44100.0f, 650.0f, 0.6f, 12.0f);
    f4.createLPF (44100.0f, 3500.0f, 1.0f, 1);
    for (auto* f : { &f1, &f2, &f3, &f4 })
        addSubProcessor (f);
}

MiddleControl::MiddleControl() : SingleValueControl (5.0f)
{
    filter.setupRBJ (KVAmpFilter::peak, 44100.0f, 1000.0f, 0.75f, 0.0f);
    filter.addGainControl (this, { 0.0f, 5.0f, 10.0f, -9.0f, 0.0f, 12.0f });
    addSubProcessor (&filter);
}

// At volume 10 gainA pushes the bands 39 dB harder and gainB takes 10 dB off after them; at the
// starting 2.5 they stand at 0 and -6 dB. The bands meet at 125, 500 and 2000 Hz, each upper edge
// being the next lower one, so the range has no gap.
VolumeControlJCM800::VolumeControlJCM800()
    : VolumeControl (2.5f),
      gainA (this, { 0.0f, 2.5f, 10.0f, -3.0f, 0.0f, 39.0f }),
      gainB (this, { 0.0f, 2.5f, 10.0f, -12.0f, -6.0f, -10.0f }),
      band1 (std::make_unique<CMHKModel> (-9.0f)),
      band2 (std::make_unique<CMModelARSmooth> (CMModel::TableWhenChosen {}, -9.0f, 0.01f, 0.1f, 3000.0f)),
      band3 (std::make_unique<CMModelARSmooth> (CMModel::TableWhenChosen {}, -9.0f, 0.015f, 0.15f, 9000.0f)),
      band4 (std::make_unique<CMHKModelARSmooth> (-9.0f, 0.02f, 0.2f, true, 9000.0f))
{
    band1.addOutputGainControl (this, { 0.0f, 2.5f, 10.0f, 0.0f, 0.0f, -9.0f });
    band2.addInputGainControl (this, { 0.0f, 2.5f, 10.0f, 0.0f, 0.0f, 3.0f });
    band2.addOutputGainControl (this, { 0.0f, 2.5f, 10.0f, 0.0f, 0.0f, -3.0f });
    band3.addInputGainControl (this, { 0.0f, 2.5f, 10.0f, 0.0f, 0.0f, 3.0f });
    band3.addOutputGainControl (this, { 0.0f, 2.5f, 10.0f, 0.0f, 0.0f, 5.0f });
    band4.addOutputGainControl (this, { 0.0f, 2.5f, 10.0f, 0.0f, 0.0f, -9.0f });
    distortion.addBandCompressor (&band1.getModel(), 20.0f, 125.0f);
    distortion.addBandCompressor (&band2.getModel(), 125.0f, 500.0f);
    distortion.addBandCompressor (&band3.getModel(), 500.0f, 2000.0f);
    distortion.addBandCompressor (&band4.getModel(), 2000.0f, 20000.0f);
    setGainStages (&gainA, &gainB);
}

PostEQ::PostEQ()
{
    filter.setupRBJ (KVAmpFilter::peak, 44100.0f, 1500.0f, 1.0f, 3.0f);
    addSubProcessor (&filter);
}
} // namespace GAMP_JCM800

KVGuitarAmpJCM800::KVGuitarAmpJCM800()
    : master ({ 0.0f, 5.0f, 10.0f, -18.0f, 0.0f, 9.0f }, 5.0f), dryLeft (512), dryRight (512)
{
    using Curve = GainHelperV2;
    // With the first two values equal, the corner stays at 100 Hz up to volume 2.5 and then drops,
    // reaching 40 Hz at 10.
    preEQ.f1.addFreqControl (&volume, Curve { 0.0f, 2.5f, 10.0f, 100.0f, 100.0f, 40.0f });
    preEQ.f1.addGainControl (&volume, Curve { 0.0f, 2.5f, 10.0f, -24.0f, -24.0f, -12.0f });
    preEQ.f1.addGainControl (&bass, Curve { 0.0f, 5.0f, 10.0f, -48.0f, -24.0f, -12.0f });
    preEQ.f2.addFreqControl (&volume, Curve { 0.0f, 2.5f, 10.0f, 300.0f, 300.0f, 150.0f });
    preEQ.f2.addGainControl (&volume, Curve { 0.0f, 2.5f, 10.0f, -5.0f, -5.0f, 4.0f });
    preEQ.f2.addGainControl (&bass, Curve { 0.0f, 5.0f, 10.0f, -9.0f, -5.0f, 1.0f });
    preEQ.f3.addFreqControl (&volume, Curve { 0.0f, 2.5f, 10.0f, 650.0f, 650.0f, 350.0f });
    preEQ.f4.addFreqControl (&volume, Curve { 0.0f, 2.5f, 10.0f, 3500.0f, 3500.0f, 1500.0f });
    preEQ.f3.addGainControl (&treble, Curve { 0.0f, 5.0f, 10.0f, 3.0f, 12.0f, 21.0f });
    // This output gain has two controls: the volume curve from VolumeControlJCM800 and this treble
    // curve.
    volume.band3.addOutputGainControl (&treble, Curve { 0.0f, 5.0f, 10.0f, 0.0f, 5.0f, 9.0f });
    // The casts are unchecked and rely on the model types VolumeControlJCM800 gives band3 and
    // band4; a different model there needs a different cast here. Presence acts only through these
    // two low-passes.
    static_cast<CMModelARSmooth&> (volume.band3.getModel()).getLowpass().addFreqControl (&presence, Curve { 0.0f, 5.0f, 10.0f, 2000.0f, 9000.0f, 20000.0f });
    static_cast<CMHKModelARSmooth&> (volume.band4.getModel()).getLowpass().addFreqControl (&presence, Curve { 0.0f, 5.0f, 10.0f, 2000.0f, 9000.0f, 20000.0f });
    auto& boost = bassBoost.core.getWrap();
    boost.addOutputGainControl (&volume, Curve { 0.0f, 2.5f, 10.0f, -30.0f, -24.0f, -9.0f });
    boost.addDistControl (&volume, Curve { 0.0f, 2.5f, 10.0f, 0.0f, 0.0f, 1.0f });
    boost.addOutputGainControl (&bass, Curve { 0.0f, 5.0f, 10.0f, -39.0f, -16.0f, -10.0f });

    // This list does not set the audio order, because both process overloads are overridden. A
    // stage added here is heard only once both processFrame overloads call it too.
    addSubProcessor (&preEQ);
    addSubProcessor (&middle);
    addSubProcessor (&oversampling);
    addSubProcessor (&postEQ);
    addSubProcessor (&master);
    addSubProcessor (&bassBoost);
}

void KVGuitarAmpJCM800::process (int numSamples, float* const* channels)
{
    // The dry branch holds one frame; longer calls run in frames.
    for (int at = 0; at < numSamples; at += 512)
    {
        // Moves both channel pointers on by the same offset: a call of 1200 samples runs as 512,
        // 512 and 176.
        float* const frame[2] = { channels[0] + at, channels[1] + at };
        processFrame (std::min (512, numSamples - at), frame);
    }
}

void KVGuitarAmpJCM800::process (int numSamples, float* samples)
{
    for (int at = 0; at < numSamples; at += 512)
        processFrame (std::min (512, numSamples - at), samples + at);
}

// Needs two channels and n no larger than 512, the size of the dry buffers. The copies come first
// because preEQ overwrites its input.
void KVGuitarAmpJCM800::processFrame (int n, float* const* channels)
{
    std::copy (channels[0], channels[0] + n, dryLeft.data());
    std::copy (channels[1], channels[1] + n, dryRight.data());
    preEQ.process (n, channels);
    middle.filter.process (n, channels);
    oversampling.process (n, channels);
    postEQ.process (n, channels);
    float* const dry[2] = { dryLeft.data(), dryRight.data() };
    // The branch overwrites the dry copy with its own output, which is then added before the
    // master so that one knob scales both paths.
    bassBoost.process (n, dry);
    juce::FloatVectorOperations::add (channels[0], dryLeft.data(), n);
    juce::FloatVectorOperations::add (channels[1], dryRight.data(), n);
    master.getGainNode().getGain().process (n, channels);
}

// The mono path uses only dryLeft; its stages must stay in the same order as in the stereo
// overload.
void KVGuitarAmpJCM800::processFrame (int n, float* samples)
{
    std::copy (samples, samples + n, dryLeft.data());
    preEQ.process (n, samples);
    middle.filter.process (n, samples);
    oversampling.process (n, samples);
    postEQ.process (n, samples);
    bassBoost.process (n, dryLeft.data());
    juce::FloatVectorOperations::add (samples, dryLeft.data(), n);
    master.getGainNode().getGain().process (n, samples);
}

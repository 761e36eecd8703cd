/*
 * Assembles four pedals by setting up filters, tying gains and frequencies to knobs through
 * three-point curves, and adding the parts in the order the signal meets them. Clipping stages sit
 * behind an oversampling wrapper that holds a pointer to the stage. The wrapper is then added to
 * the tree in place of the stage, which would otherwise run twice. Knob changes reach the gains
 * either through an overridden setValue or through the gain stages registered with VolumeControl.
 */
#include "amp/heads/GuitarPedals.h"

namespace
{
/** A band's input and output levels, reached over the gain ramps. */
void setBandLevels (KVAmpCompressorWrap& band, float inDb, float outDb)
{
    KVAmpCompressorBasic::setLevel (band.getModel().inputGain, inDb);
    KVAmpCompressorBasic::setLevel (band.getModel().outputGain, outDb);
}
} // namespace

namespace GPedalDeluxe
{
PreEQ::PreEQ()
{
    lowShelf.setupRBJ (KVAmpFilter::lowShelf, 44100.0f, 50.0f, 0.75f, -36.0f);
    peak.setupRBJ (KVAmpFilter::peak, 44100.0f, 300.0f, 0.2f, 15.0f);
    highShelf.setupRBJ (KVAmpFilter::highShelf, 44100.0f, 12000.0f, 0.6f, -9.0f);
    // List order is running order, as each filter is appended in turn.
    for (auto* f : { &lowShelf, &peak, &highShelf })
        addSubProcessor (f);
}

// The base class is built first, so the knob already holds 5 when the gain receives this as its
// control. At 5 the curve gives 0 dB.
DriveControl::DriveControl() : SingleValueControl (5.0f), gain (this, { 0.0f, 5.0f, 10.0f, -6.0f, 0.0f, 6.0f })
{
    addSubProcessor (&gain);
    addSubProcessor (&shaper);
}

void DriveControl::setValue (float v)
{
    // Store first: the gain gets no argument and reads the knob from this object, so the other
    // order would apply the previous setting.
    value = v;
    gain.updateGainFromControls();
}
} // namespace GPedalDeluxe

PedalDeluxe5E3::PedalDeluxe5E3() : level ({ 0.0f, 5.0f, 10.0f, -6.0f, 0.0f, 6.0f }, 5.0f)
{
    addSubProcessor (&preEQ);
    // Stands in for drive, which the wrapper runs at the higher rate.
    addSubProcessor (&oversampling);
    addSubProcessor (&level);
}

//==============================================================================
PedalChampDriveControl::PedalChampDriveControl()
    : SingleValueControl (0.0f), gain (this, { 0.0f, 5.0f, 10.0f, 18.0f, 22.5f, 27.0f }), model (0.0f)
{
    // The -18 and -15 dB given to the shelves are their curves' values at knob 5. The knob itself
    // starts at 0, where both curves give 0 dB.
    lowShelf.setupRBJ (KVAmpFilter::lowShelf, 44100.0f, 180.0f, 0.5f, -18.0f);
    highShelf.setupRBJ (KVAmpFilter::highShelf, 44100.0f, 4000.0f, 0.5f, -15.0f);
    lowShelf.addGainControl (this, { 0.0f, 5.0f, 10.0f, 0.0f, -18.0f, -36.0f });
    highShelf.addGainControl (this, { 0.0f, 5.0f, 10.0f, 0.0f, -15.0f, -30.0f });
    addSubProcessor (&lowShelf);
    addSubProcessor (&highShelf);
    addSubProcessor (&gain);
    // The shelves and the gain are linear and add no harmonics, so they can stay at the base rate
    // in front of the clipper.
    addSubProcessor (&oversampling);
}

void PedalChampDriveControl::setValue (float v)
{
    value = v;
    lowShelf.updateGainFromControls();
    highShelf.updateGainFromControls();
    gain.updateGainFromControls();
    // The clipper has no knob binding, so its amount must be pushed here: knob 5 gives 0.15. The
    // constructor's 0 matches the curve at the starting knob position.
    model.setDist (clipCurve.linear (v));
}

PedalChamp::PedalChamp() : level ({ 0.0f, 5.0f, 10.0f, -12.0f, -6.0f, 0.0f }, 5.0f)
{
    // Added directly, unlike the drives of the other pedals, because its oversampling is already
    // inside it.
    addSubProcessor (&drive);
    addSubProcessor (&level);
}

//==============================================================================
namespace GPedalTS808
{
PreEQ::PreEQ() : SingleValueControl (5.0f)
{
    lowShelf.setupRBJ (KVAmpFilter::lowShelf, 44100.0f, 50.0f, 0.4f, -33.0f);
    lowPass.createLPF (44100.0f, 750.0f, 1.0f, 1);
    // Both curves return the frequencies set above at knob 5, the starting position.
    lowShelf.addFreqControl (this, { 0.0f, 5.0f, 10.0f, 50.0f, 50.0f, 100.0f });
    lowPass.addFreqControl (this, { 0.0f, 5.0f, 10.0f, 300.0f, 750.0f, 3000.0f });
    addSubProcessor (&lowShelf);
    addSubProcessor (&lowPass);
}

PedalGain::PedalGain()
    : VolumeControl (5.0f),
      gain (this, { 0.0f, 5.0f, 10.0f, 6.0f, 12.0f, 18.0f }),
      band1 (std::make_unique<CMHKModel> (-15.0f)),
      band2 (std::make_unique<CMHKModel> (-15.0f))
{
    setBandLevels (band1, 3.0f, 0.0f);
    // The distortion is given addresses of models held by the band wraps, so the wraps must stay
    // alive while it runs.
    distortion.addBandCompressor (&band1.getModel(), 20.0f, 700.0f);
    distortion.addBandCompressor (&band2.getModel(), 700.0f, 20000.0f);
    // The gain goes in front of the bands; the null leaves out a stage after them.
    setGainStages (&gain, nullptr);
}
} // namespace GPedalTS808

PedalTS808::PedalTS808() : level ({ 0.0f, 5.0f, 10.0f, -15.0f, -3.0f, 9.0f }, 5.0f)
{
    addSubProcessor (&tone);
    addSubProcessor (&oversampling);
    addSubProcessor (&level);
}

//==============================================================================
namespace GPedalBossHM2
{
PreEQ::PreEQ()
{
    highPass.createHPF (44100.0f, 60.0f, 1.0f, 4);
    peak.setupRBJ (KVAmpFilter::peak, 44100.0f, 120.0f, 2.0f, 5.0f);
    lowShelf.setupRBJ (KVAmpFilter::lowShelf, 44100.0f, 500.0f, 0.6f, -20.0f);
    highShelf.setupRBJ (KVAmpFilter::highShelf, 44100.0f, 2000.0f, 2.0f, -22.0f);
    lowPass.createLPF (44100.0f, 4000.0f, 1.0f, 3);
    for (auto* f : { &highPass, &peak, &lowShelf, &highShelf, &lowPass })
        addSubProcessor (f);
}

DistControl::DistControl()
    : VolumeControl (5.0f),
      band1 (std::make_unique<CMHKModel> (-18.0f)),
      band2 (std::make_unique<CMHKModel> (-18.0f)),
      band3 (std::make_unique<CMHKModel> (-18.0f)),
      gain (this, { 0.0f, 5.0f, 10.0f, 9.0f, 18.0f, 27.0f })
{
    // Input and output levels cancel, so a band driven harder is no louder until it clips. At knob
    // 5 the drive adds 18 dB, so the top band meets its clipper 36 dB up and comes out 18 dB
    // lower.
    setBandLevels (band2, 9.0f, -9.0f);
    setBandLevels (band3, 18.0f, -18.0f);
    distortion.addBandCompressor (&band1.getModel(), 20.0f, 500.0f);
    distortion.addBandCompressor (&band2.getModel(), 500.0f, 2000.0f);
    distortion.addBandCompressor (&band3.getModel(), 2000.0f, 20000.0f);
    setGainStages (&gain, nullptr);
}
} // namespace GPedalBossHM2

PedalBossHM2::PedalBossHM2() : level ({ 0.0f, 5.0f, 10.0f, -9.0f, 0.0f, 9.0f }, 5.0f)
{
    addSubProcessor (&preEQ);
    addSubProcessor (&oversampling);
    addSubProcessor (&level);
}

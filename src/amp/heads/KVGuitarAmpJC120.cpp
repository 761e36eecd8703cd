/*
 * Builds a guitar head from a switchable distortion, a switchable chorus, a voicing EQ, an
 * oversampled volume stage, a treble shelf and a master. The constructors tie knobs to filters and
 * gains through six-number curves: three knob positions, then the values at those positions. Bass
 * and middle add no processor of their own; they act by moving bands of the voicing EQ. The
 * setters at the end cover what the curves do not: the distortion switch, the bright voicing and
 * the chorus ranges.
 */
#include "amp/heads/KVGuitarAmpJC120.h"

#include <algorithm>

const juce::StringArray KVGuitarAmpJC120::chorusStatus_ { "Off", "Cho" };

namespace GAMP_JC120
{
// The first two curve positions are both 0, so there is no separate lower segment: from knob 0 to
// 10 the gain goes from 0 to -9 dB and the shelf corner from 20 kHz down to 5 kHz.
DistortionControl::DistortionControl()
    : SingleValueControl (0.0f), driveGain (this, { 0.0f, 0.0f, 10.0f, 0.0f, 0.0f, -9.0f })
{
    highShelf.setupRBJ (KVAmpFilter::highShelf, 44100.0f, 20000.0f, 1.0f, -9.0f);
    highShelf.addFreqControl (this, { 0.0f, 0.0f, 10.0f, 20000.0f, 20000.0f, 5000.0f });
    addSubProcessor (&oversampling);
    addSubProcessor (&driveGain);
    addSubProcessor (&highShelf);
}

void DistortionControl::setValue (float v)
{
    value = v;
    // Knob 5 gives 0.4 and 10 gives 0.8; a larger value is stored as it is but still yields 0.8
    // here.
    model.setDist (std::clamp (v / 10.0f * 0.8f, 0.0f, 0.8f));
    driveGain.updateGainFromControls();
    highShelf.updateFreqFromControls();
}

FundamentalEQ::FundamentalEQ()
{
    eq1.setupRBJ (KVAmpFilter::lowShelf, 44100.0f, 125.0f, 0.5f, -12.0f);
    eq2.setupRBJ (KVAmpFilter::peak, 44100.0f, 200.0f, 0.5f, 5.0f);
    eq3.setupRBJ (KVAmpFilter::peak, 44100.0f, 600.0f, 0.5f, -6.0f);
    eq4.setupRBJ (KVAmpFilter::peak, 44100.0f, 4400.0f, 0.4f, 5.0f);
    eq5.createLPF (44100.0f, 20000.0f, 1.0f, 2);
    // 10^(-3/20), which is -3 dB as a linear factor.
    gain.setTargetValue (0.70794576f);
    gain.setSampleRate (44100.0f);
    for (auto* f : { &eq1, &eq2, &eq3, &eq4, &eq5 })
        addSubProcessor (f);
    addSubProcessor (&gain);
}

TrebleControl::TrebleControl() : SingleValueControl (5.0f)
{
    shelf.setupRBJ (KVAmpFilter::highShelf, 44100.0f, 3000.0f, 0.5f, 0.0f);
    // This shelf only cuts, from -15 dB at 0 to flat at 5 and above; the lift beyond the middle
    // comes from eq4 of the voicing.
    shelf.addGainControl (this, { 0.0f, 5.0f, 10.0f, -15.0f, 0.0f, 0.0f });
    addSubProcessor (&shelf);
}

// The two gains partly offset each other: at 10, +12 dB ahead of the bands and -9 dB after them
// sum to +3 dB, with the limiting in between.
VolumeControlJC120::VolumeControlJC120()
    : VolumeControl (5.0f),
      firstGain (this, { 0.0f, 5.0f, 10.0f, -12.0f, 0.0f, 12.0f }),
      secondGain (this, { 0.0f, 5.0f, 10.0f, -6.0f, 0.0f, -9.0f }),
      band1 (std::make_unique<CMHKModel> (-3.0f)),
      band2 (std::make_unique<CMModel> (CMModel::TableWhenChosen {}, -3.0f)),
      band3 (std::make_unique<CMModel> (CMModel::TableWhenChosen {}, -3.0f))
{
    band1.addOutputGainControl (this, { 0.0f, 5.0f, 10.0f, 0.0f, 0.0f, -3.0f });
    band2.addInputGainControl (this, { 0.0f, 5.0f, 10.0f, 0.0f, 0.0f, 3.0f });
    distortion.addBandCompressor (&band1.getModel(), 20.0f, 200.0f);
    distortion.addBandCompressor (&band2.getModel(), 200.0f, 3000.0f);
    distortion.addBandCompressor (&band3.getModel(), 3000.0f, 20000.0f);
    setGainStages (&firstGain, &secondGain);
}
} // namespace GAMP_JC120

KVGuitarAmpJC120::KVGuitarAmpJC120()
    : master ({ 0.0f, 5.0f, 10.0f, -18.0f, 0.0f, 9.0f }, 5.0f)
{
    auto& eq = fundamentalEQ;
    eq.eq1.addGainControl (&bass, { 0.0f, 5.0f, 10.0f, -18.0f, -12.0f, -6.0f });
    eq.eq2.addGainControl (&bass, { 0.0f, 5.0f, 10.0f, 0.0f, 5.0f, 11.0f });
    eq.eq3.addGainControl (&middle, { 0.0f, 5.0f, 10.0f, -15.0f, -6.0f, 0.0f });
    eq.eq4.addGainControl (&treble, { 0.0f, 5.0f, 10.0f, 0.0f, 5.0f, 14.0f });

    distortionSwitch.addSubProcessor (&distortion);
    chorusSwitch.addSubProcessor (&chorus);
    addSubProcessor (&distortionSwitch);
    addSubProcessor (&chorusSwitch);
    addSubProcessor (&fundamentalEQ);
    addSubProcessor (&volumeOversampling);
    addSubProcessor (&treble);
    addSubProcessor (&master);
}

void KVGuitarAmpJC120::setDistortion (float v)
{
    // The amount is set before the switch, so the stage comes in with its new setting. A value of
    // 0.05 is stored but leaves the stage out.
    distortion.setValue (v);
    distortionSwitch.setEnabled (v >= 0.1f);
}

void KVGuitarAmpJC120::setBright (bool on)
{
    if (on == bright)
        return;
    bright = on;
    struct Voice { float hz, db; };
    // The off row, like the 20 kHz below, repeats the FundamentalEQ constructor, so turning bright
    // on and off again restores the starting voicing; change both places together.
    const Voice off[] = { { 125.0f, -12.0f }, { 200.0f, 5.0f }, { 600.0f, -6.0f }, { 4400.0f, 5.0f } };
    const Voice lit[] = { { 50.0f, -1.0f }, { 80.0f, 1.0f }, { 550.0f, -7.0f }, { 6500.0f, 10.0f } };
    KVAmpFilter* filters[] = { &fundamentalEQ.eq1, &fundamentalEQ.eq2, &fundamentalEQ.eq3, &fundamentalEQ.eq4 };
    for (int k = 0; k < 4; ++k)
    {
        const auto& v = on ? lit[k] : off[k];
        filters[k]->setInitFreq (v.hz);
        filters[k]->setBaseGain (v.db);
        filters[k]->updateGainFromControls();
    }
    fundamentalEQ.eq5.setInitFreq (on ? 14000.0f : 20000.0f);
}

void KVGuitarAmpJC120::setChorusSpeed (float v)
{
    // Knob 5 gives 0.1495 + 0.001 = 0.1505 Hz; the 0.001 keeps the rate above zero at knob 0.
    const double f = (double) v * 0.1 * 0.299 + 0.001;
    chorus.setModFrequency ((float) std::clamp (f, 0.001, 0.3));
}

void KVGuitarAmpJC120::setChorusDepth (float v)
{
    chorus.setModDepth ((float) std::clamp ((double) v * 0.03, 0.0, 0.3));
}

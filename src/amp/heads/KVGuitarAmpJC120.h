#pragma once

#include "amp/graph/AlgebraicClipModel.h"
#include "amp/graph/CMHKModel.h"
#include "amp/graph/CMModel.h"
#include "amp/graph/KVAmpCompressorWrap.h"
#include "amp/graph/KVAmpFilter.h"
#include "amp/heads/KVChorus.h"
#include "amp/graph/KVOverSamplingProcessor.h"
#include "amp/graph/MasterControl.h"
#include "amp/graph/SwitchableAmpProcessor.h"
#include "amp/graph/VolumeControl.h"

#include <juce_core/juce_core.h>

namespace GAMP_JC120
{
/** A soft clipper whose amount follows the knob, levelled and darkened as it rises. */
class DistortionControl : public SingleValueControl
{
public:
    DistortionControl();
    void setValue (float v) override;

    AlgebraicClipModel model;
    KVAmpGainWrap driveGain;
    KVAmpFilter highShelf;
    KVOverSamplingProcessor oversampling { &model };
};

/** The voicing: a low shelf, three peaks, a low-pass and -3 dB. */
class FundamentalEQ : public AmpProcessor
{
public:
    FundamentalEQ();
    KVAmpFilter eq1, eq2, eq3, eq4, eq5;
    KVAmpGain gain;
};

class BassControl : public SingleValueControl { public: BassControl() : SingleValueControl (5.0f) {} };
class MiddleControl : public SingleValueControl { public: MiddleControl() : SingleValueControl (5.0f) {} };

class TrebleControl : public SingleValueControl
{
public:
    TrebleControl();
    KVAmpFilter shelf;
};

/** Volume: a gain into three limiting bands and a gain after them. */
class VolumeControlJC120 : public VolumeControl
{
public:
    VolumeControlJC120();
    KVAmpGainWrap firstGain, secondGain;
    KVAmpCompressorWrap band1, band2, band3;
};
} // namespace GAMP_JC120

/** The "Jazz 120" head: optional distortion and chorus, voicing with a
    bright switch, a limiting volume stage at four times the rate, treble,
    master. Knobs 0..10. Its limiters' tables are built when the head is
    first chosen (wantTables). */
class KVGuitarAmpJC120 : public AmpProcessor
{
public:
    static const juce::StringArray chorusStatus_;

    KVGuitarAmpJC120();

    void wantTables() override { volume.distortion.buildTables(); }
    bool isReadyToPlay() const override { return volume.distortion.hasTables(); }

    /** The stage is switched in at 0.1 and above. */
    void setDistortion (float v);
    /** Re-voices the EQ only on a change. Owner's thread. */
    void setBright (bool on);
    bool isBright() const { return bright; }
    /** Knob 0..10 onto 0.001..0.3 Hz. */
    void setChorusSpeed (float v);
    /** Knob 0..10 onto 0..0.3. */
    void setChorusDepth (float v);
    void setChorusEnabled (int v) { chorusSwitch.setEnabled (v > 0); }

    GAMP_JC120::DistortionControl distortion;
    SwitchableAmpProcessor distortionSwitch;
    GAMP_JC120::FundamentalEQ fundamentalEQ;
    GAMP_JC120::BassControl bass;
    GAMP_JC120::MiddleControl middle;
    GAMP_JC120::TrebleControl treble;
    GAMP_JC120::VolumeControlJC120 volume;
    MasterControl master;
    KVOverSamplingProcessor volumeOversampling { &volume };
    KVChorus chorus;
    SwitchableAmpProcessor chorusSwitch;

private:
    bool bright = false;
};

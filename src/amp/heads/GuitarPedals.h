#pragma once

// The four pedals of the pedal board: fixed trees whose character lies in
// their voicing, waveshaper, band split and knob curves. Knobs run 0..10.

#include "amp/graph/ANModel.h"
#include "amp/graph/AlgebraicClipModel.h"
#include "amp/graph/CMHKModel.h"
#include "amp/graph/KVAmpCompressorWrap.h"
#include "amp/graph/KVAmpFilter.h"
#include "amp/graph/KVOverSamplingProcessor.h"
#include "amp/graph/MasterControl.h"
#include "amp/graph/VolumeControl.h"

namespace GPedalDeluxe
{
class PreEQ : public AmpProcessor
{
public:
    PreEQ();
    KVAmpFilter lowShelf, peak, highShelf;
};

/** Drive gain into a gentle saturator; only the gain follows the knob. */
class DriveControl : public SingleValueControl
{
public:
    DriveControl();
    void setValue (float v) override;
    KVAmpGainWrap gain;
    ANModel shaper;
};
} // namespace GPedalDeluxe

class PedalDeluxe5E3 : public AmpProcessor
{
public:
    PedalDeluxe5E3();
    GPedalDeluxe::PreEQ preEQ;
    GPedalDeluxe::DriveControl drive;
    KVOverSamplingProcessor oversampling { &drive };
    MasterControl level;
};

/** The champ's drive: darkening shelves, a drive gain and a clipper whose
    amount follows the knob; only the clipper runs at four times the rate. */
class PedalChampDriveControl : public SingleValueControl
{
public:
    PedalChampDriveControl();
    void setValue (float v) override;
    KVAmpFilter lowShelf, highShelf;
    KVAmpGainWrap gain;
    GainHelperV2 clipCurve { 0.0f, 5.0f, 10.0f, 0.0f, 0.15f, 0.3f };
    AlgebraicClipModel model;
    KVOverSamplingProcessor oversampling { &model };
};

class PedalChamp : public AmpProcessor
{
public:
    PedalChamp();
    PedalChampDriveControl drive;
    MasterControl level;
};

namespace GPedalTS808
{
/** The tone knob: a low shelf and a first-order low-pass that open with it. */
class PreEQ : public SingleValueControl
{
public:
    PreEQ();
    KVAmpFilter lowShelf, lowPass;
};

/** Drive gain into two hard-clipping bands split at 700 Hz. */
class PedalGain : public VolumeControl
{
public:
    PedalGain();
    KVAmpGainWrap gain;
    KVAmpCompressorWrap band1, band2;
};
} // namespace GPedalTS808

class PedalTS808 : public AmpProcessor
{
public:
    PedalTS808();
    GPedalTS808::PreEQ tone;
    GPedalTS808::PedalGain drive;
    KVOverSamplingProcessor oversampling { &drive };
    MasterControl level;
};

namespace GPedalBossHM2
{
class PreEQ : public AmpProcessor
{
public:
    PreEQ();
    KVAmpFilter highPass, peak, lowShelf, highShelf, lowPass;
};

/** Built but bound to nothing, as on the modelled pedal's panel layout. */
class BassControl : public SingleValueControl { public: BassControl() : SingleValueControl (0.0f) {} };
class TrebleControl : public SingleValueControl { public: TrebleControl() : SingleValueControl (0.0f) {} };

/** Drive gain into three hard-clipping bands. */
class DistControl : public VolumeControl
{
public:
    DistControl();
    KVAmpCompressorWrap band1, band2, band3;
    KVAmpGainWrap gain;
};
} // namespace GPedalBossHM2

class PedalBossHM2 : public AmpProcessor
{
public:
    PedalBossHM2();
    GPedalBossHM2::PreEQ preEQ;
    GPedalBossHM2::BassControl bass;
    GPedalBossHM2::TrebleControl treble;
    GPedalBossHM2::DistControl dist;
    KVOverSamplingProcessor oversampling { &dist };
    MasterControl level;
};

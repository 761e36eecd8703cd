#pragma once

#include "amp/heads/BassBoostBranch.h"
#include "amp/graph/CMHKModel.h"
#include "amp/graph/CMHKModelARSmooth.h"
#include "amp/graph/CMModelARSmooth.h"
#include "amp/graph/KVAmpFilter.h"
#include "amp/graph/MasterControl.h"
#include "amp/graph/SwitchableAmpProcessor.h"
#include "amp/graph/VolumeControl.h"

#include <vector>

namespace GAMP_JCM800
{
/** Pre-EQ: a deep low cut and a lifted upper middle, closing above 3.5 kHz. */
class FundalmentalEQ : public AmpProcessor
{
public:
    FundalmentalEQ();
    KVAmpFilter f1, f2, f3, f4;
};

class BassControl : public SingleValueControl { public: BassControl() : SingleValueControl (5.0f) {} };
class TrebleControl : public SingleValueControl { public: TrebleControl() : SingleValueControl (5.0f) {} };
class PresenceControl : public SingleValueControl { public: PresenceControl() : SingleValueControl (5.0f) {} };

class MiddleControl : public SingleValueControl
{
public:
    MiddleControl();
    KVAmpFilter filter;
};

/** Preamp gain: gain A, four saturating bands, gain B. */
class VolumeControlJCM800 : public VolumeControl
{
public:
    VolumeControlJCM800();
    KVAmpGainWrap gainA, gainB;
    KVAmpCompressorWrap band1, band2, band3, band4;
};

/** The parallel low-end branch fed from the dry input. */
class BassBoost : public BassBoostBranch
{
public:
    BassBoost() : BassBoostBranch (-31.0f, 60.0f, 4, 270.0f, 6) {}
};
/** A lift of the upper middle after the gain stage; it starts switched off
    and fades in and out when switched. */
class PostEQ : public SwitchableAmpProcessor
{
public:
    PostEQ();
    KVAmpFilter filter;
};
} // namespace GAMP_JCM800

/** The "Lead 800" head: pre-EQ, middle, a four-band gain stage at four times
    the rate, a bass-boost branch from the dry input, master. Knobs 0..10.
    Its limiters' tables are built when the head is first chosen (wantTables). */
class KVGuitarAmpJCM800 : public AmpProcessor
{
public:
    KVGuitarAmpJCM800();

    void wantTables() override { volume.distortion.buildTables(); }
    bool isReadyToPlay() const override { return volume.distortion.hasTables(); }

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;

    GAMP_JCM800::FundalmentalEQ preEQ;
    GAMP_JCM800::BassControl bass;
    GAMP_JCM800::MiddleControl middle;
    GAMP_JCM800::TrebleControl treble;
    GAMP_JCM800::PresenceControl presence;
    GAMP_JCM800::VolumeControlJCM800 volume;
    GAMP_JCM800::BassBoost bassBoost;
    MasterControl master;
    KVOverSamplingProcessor oversampling { &volume };
    GAMP_JCM800::PostEQ postEQ;

private:
    void processFrame (int n, float* const* channels);
    void processFrame (int n, float* samples);

    std::vector<float> dryLeft, dryRight;
};

#pragma once

#include "amp/graph/CMModelARSmooth.h"
#include "amp/graph/KVAmpCompressorWrap.h"
#include "amp/graph/KVAmpFilter.h"
#include "amp/graph/KVOverSamplingProcessor.h"
#include "amp/graph/MasterControl.h"
#include "amp/graph/VolumeControl.h"

namespace GAMP_TWIN
{
/** The input voicing: low cut, a notch at 450 Hz, presence lift, 13 kHz top. */
class FundamentalEQ : public AmpProcessor
{
public:
    FundamentalEQ();
    KVAmpFilter f1, f2, f3, f4;
};

/** A knob with one filter of its own. */
class FilterKnob : public SingleValueControl
{
public:
    FilterKnob (int kind, float hz, float q);
    KVAmpFilter filter;
};

class BassControl : public FilterKnob { public: BassControl() : FilterKnob (KVAmpFilter::peak, 90.0f, 0.5f) {} };
class MiddleControl : public FilterKnob { public: MiddleControl() : FilterKnob (KVAmpFilter::highShelf, 300.0f, 0.5f) {} };
class TrebleControl : public FilterKnob { public: TrebleControl() : FilterKnob (KVAmpFilter::highShelf, 300.0f, 0.5f) {} };

/** Volume: two saturating bands split at 750 Hz, levelled after them. */
class VolumeControlTwin : public VolumeControl
{
public:
    VolumeControlTwin();
    KVAmpGainWrap postGainWrap;
    KVAmpCompressorWrap lowBand, highBand;
    KVAmpFilter& lowPassOf (KVAmpCompressorWrap& band) { return static_cast<CMModelARSmooth&> (band.getModel()).getLowpass(); }
};
} // namespace GAMP_TWIN

/** The "65 Twang" head: voicing with a bright switch, a two-band saturating
    volume stage at four times the rate, bass, middle, treble, master.
    Knobs 1..10. Its limiters' tables are built when the head is first
    chosen (wantTables). */
class KVGuitarAmpTwinReverb : public AmpProcessor
{
public:
    KVGuitarAmpTwinReverb();

    void wantTables() override { volume.distortion.buildTables(); }
    bool isReadyToPlay() const override { return volume.distortion.hasTables(); }

    /** Re-voices only on a change. Owner's thread. */
    void setBright (bool on);
    bool isBright() const { return bright; }

    GAMP_TWIN::FundamentalEQ eq;
    GAMP_TWIN::BassControl bass;
    GAMP_TWIN::MiddleControl middle;
    GAMP_TWIN::TrebleControl treble;
    GAMP_TWIN::VolumeControlTwin volume;
    MasterControl master;
    KVOverSamplingProcessor oversampling { &volume };

private:
    bool bright = false;
};

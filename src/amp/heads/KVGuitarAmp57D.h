#pragma once

#include "amp/graph/CMModelARSmooth.h"
#include "amp/graph/KVAmpCompressorWrap.h"
#include "amp/graph/KVAmpFilter.h"
#include "amp/graph/KVOverSamplingProcessor.h"
#include "amp/graph/MasterControl.h"
#include "amp/graph/VolumeControl.h"

namespace GAMP_57
{
/** The fixed input voicing; the gain knob lifts its low end from position 5 up. */
class FundalmentalEQ : public AmpProcessor
{
public:
    FundalmentalEQ();
    KVAmpFilter lowShelf, peak, highShelf, lowPass;
};

/** Tone: cuts above 4 kHz below the middle, lifts above 300 Hz beyond it. */
class ToneControl : public SingleValueControl
{
public:
    ToneControl();
    KVAmpFilter filterA, filterB;
};

/** Gain: drives a single-band saturating compressor and levels after it. */
class VolumeControl57 : public VolumeControl
{
public:
    VolumeControl57();
    KVAmpGainWrap postGainWrap;
    KVAmpCompressorWrap compressorWrap;
    CMModelARSmooth& getModel() { return static_cast<CMModelARSmooth&> (compressorWrap.getModel()); }
};
} // namespace GAMP_57

/** The "57 Tweed" head: voicing EQ, tone, a saturating gain stage at four
    times the rate, master. Knobs run 1..12. Its limiter's table is built
    when the head is first chosen (wantTables). */
class KVGuitarAmp57D : public AmpProcessor
{
public:
    KVGuitarAmp57D();

    void wantTables() override { gain.distortion.buildTables(); }
    bool isReadyToPlay() const override { return gain.distortion.hasTables(); }

    GAMP_57::FundalmentalEQ eq;
    GAMP_57::ToneControl tone;
    GAMP_57::VolumeControl57 gain;
    KVOverSamplingProcessor oversampling { &gain };
    MasterControl master;
};

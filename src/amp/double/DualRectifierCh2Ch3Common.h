#pragma once

#include "amp/graph/AmpProcessor.h"
#include "amp/double/Ch3V1a.h"
#include "amp/double/Ch3V2a.h"
#include "amp/graph/GainHelperV2.h"
#include "amp/graph/KVAmpGainWrap.h"

#include <array>

namespace MesaDouble3CH
{
/** The third stage of channels 2 and 3, static: an inverting overdrive
    shaper whose output is a grid voltage. */
struct Ch3V2b
{
    static float shape (float x) noexcept;
    /** Builds the shared tables; constructors call it so the audio thread never does. */
    static void prepareTables();
};

/** The preamp core channels 2 and 3 share: first triode stage, the gain
    knob as a smoothed gain, second triode stage, the static third stage and
    its plate curve. Its output is a plate voltage with its standing DC. */
class DualRectifierCh2Ch3Common : public AmpProcessor
{
public:
    DualRectifierCh2Ch3Common (float rate, SingleValueControl* gainKnob, GainHelperV2 gainCurve);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;

    /** Grid voltage of the third stage -> its plate voltage. */
    static double plateVoltage (float grid) noexcept;

    /** Knob positions 0, 0, 10 to -60, -60, 0 dB: -60 + 6 dB per step. */
    static GainHelperV2 defaultGainCurve() { return GainHelperV2 (0.0f, 0.0f, 10.0f, -60.0f, -60.0f, 0.0f); }

    KVAmpGainWrap& getGainNode() { return gain; }
    Ch3V1a& getFirstStage (int audioChannel) { return v1a[audioChannel]; }
    Ch3V2a& getSecondStage (int audioChannel) { return v2a[audioChannel]; }

private:
    static void thirdStage (int numSamples, float* samples) noexcept;

    Ch3V1a v1a[2];
    KVAmpGainWrap gain;
    Ch3V2a v2a[2];
};
} // namespace MesaDouble3CH

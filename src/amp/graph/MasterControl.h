#pragma once

#include "amp/graph/KVAmpGainWrap.h"

/** A knob that owns its own gain: processing the knob applies it. */
class MasterControl : public SingleValueControl
{
public:
    MasterControl (GainHelperV2 curve, float initialValue);

    /** Moves only this knob's own gain; other nodes bound to it are not refreshed. */
    void setValue (float v) override;

    /** Shifts the whole curve by dB; a later call replaces the shift, 0 restores the curve. */
    void setExtraGain (float dB);

    KVAmpGainWrap& getGainNode() { return gainNode; }

private:
    KVAmpGainWrap gainNode;
    GainHelperV2 relativeCurve;
};

#pragma once

#include "amp/graph/KVAmpGainWrap.h"
#include "amp/graph/MultiBandDist.h"

/** A gain-stage knob: pre-gain, band-split saturation, post-gain. The gain
    nodes are owned by whoever builds the knob. */
class VolumeControl : public SingleValueControl
{
public:
    explicit VolumeControl (float initialValue) : SingleValueControl (initialValue) {}

    void setValue (float v) override;

    /** Stores the gain nodes (either may be null) and adds the children in the
        order pre-gain, distortion, post-gain. Call once, after the bands. */
    void setGainStages (KVAmpGainWrap* pre, KVAmpGainWrap* post);

    MultiBandDist distortion;
    KVAmpGainWrap* getPreGain() const { return preGain; }
    KVAmpGainWrap* getPostGain() const { return postGain; }

private:
    KVAmpGainWrap* preGain = nullptr;
    KVAmpGainWrap* postGain = nullptr;
};

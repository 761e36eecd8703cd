#pragma once

#include "amp/graph/ControlBinding.h"
#include "amp/graph/KVAmpGain.h"
#include "amp/graph/SingleValueControl.h"

#include <memory>

/** A gain in dB computed from knob bindings: the base plus each binding's
    relative curve at its knob's value. Its one child is the ramped gain. */
class KVAmpGainWrap : public AmpProcessor
{
public:
    KVAmpGainWrap (SingleValueControl* knob, GainHelperV2 curve);

    /** Binds a further knob; the curve's middle value is the base it adds to. */
    void addControl (SingleValueControl* knob, GainHelperV2 curve);
    /** Replaces the curve of binding `index` (already relative) and recomputes. */
    void setBindingCurve (size_t index, GainHelperV2 relativeCurve);

    void updateGainFromControls();
    void refreshFromControls() override { updateGainFromControls(); }

    float computeGainDb() const;
    KVAmpGain& getGain() { return *gain; }

private:
    float baseGainDb;
    std::unique_ptr<KVAmpGain> gain;
    std::vector<ControlBinding> bindings;
};

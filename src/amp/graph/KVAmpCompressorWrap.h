#pragma once

#include "amp/graph/ControlBinding.h"
#include "amp/graph/KVAmpCompressorBasic.h"
#include "amp/graph/SingleValueControl.h"

#include <memory>

/** Owns one shaping model and lets knobs drive its input gain, output gain
    (dB on top of the model's own levels) and distortion amount. Not a signal
    node: the model is run by a multiband node or its owner. */
class KVAmpCompressorWrap : public AmpProcessor
{
public:
    explicit KVAmpCompressorWrap (std::unique_ptr<KVAmpCompressorBasic> model);

    void addInputGainControl (SingleValueControl* knob, GainHelperV2 curve);
    void addOutputGainControl (SingleValueControl* knob, GainHelperV2 curve);
    /** Curves are used unchanged (no dB conversion), added to the model's baseDist. */
    void addDistControl (SingleValueControl* knob, GainHelperV2 curve);

    void refreshFromControls() override;

    KVAmpCompressorBasic& getModel() { return *model; }

private:
    static float sum (float base, const std::vector<ControlBinding>& bindings);
    void updateInputGain();
    void updateOutputGain();

    std::unique_ptr<KVAmpCompressorBasic> model;
    std::vector<ControlBinding> inputGainBindings, outputGainBindings, distBindings;
};

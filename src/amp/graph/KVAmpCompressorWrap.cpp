/*
 * Turns knob positions into gain and distortion targets for the compressor model it owns: the
 * curve values of the bindings are added to a base the model holds, and the total goes to the
 * model. Each add call stores its binding, registers with the knob and recomputes at once, so the
 * model already matches the knobs before one of them moves.
 */
#include "amp/graph/KVAmpCompressorWrap.h"

KVAmpCompressorWrap::KVAmpCompressorWrap (std::unique_ptr<KVAmpCompressorBasic> m) : model (std::move (m)) {}

float KVAmpCompressorWrap::sum (float base, const std::vector<ControlBinding>& bindings)
{
    for (const auto& b : bindings)
        base += b.curve.linear (b.knob->getValue());
    return base;
}

void KVAmpCompressorWrap::updateInputGain()
{
    // Offsets are added in dB before the conversion: a level of -6 with bindings giving 4 and -1
    // asks for -3 dB.
    model->inputGain.setTargetValue (dbToGain (sum (model->inputGain.levelDb, inputGainBindings)));
}

void KVAmpCompressorWrap::updateOutputGain()
{
    model->outputGain.setTargetValue (dbToGain (sum (model->outputGain.levelDb, outputGainBindings)));
}

void KVAmpCompressorWrap::addInputGainControl (SingleValueControl* knob, GainHelperV2 curve)
{
    inputGainBindings.push_back ({ knob, curve.relative() });
    knob->addTarget (this);
    updateInputGain();
}

void KVAmpCompressorWrap::addOutputGainControl (SingleValueControl* knob, GainHelperV2 curve)
{
    outputGainBindings.push_back ({ knob, curve.relative() });
    knob->addTarget (this);
    updateOutputGain();
}

void KVAmpCompressorWrap::addDistControl (SingleValueControl* knob, GainHelperV2 curve)
{
    distBindings.push_back ({ knob, curve });
    knob->addTarget (this);
    model->setDist (sum (model->baseDist, distBindings));
}

void KVAmpCompressorWrap::refreshFromControls()
{
    updateInputGain();
    updateOutputGain();
    model->setDist (sum (model->baseDist, distBindings));
}

/*
 * Adds a base level and the knobs' curve values in dB and hands the result, as a linear factor, to
 * one ramped gain. Construction, a new binding, a replaced curve and a refresh share the same
 * recomputation.
 */
#include "amp/graph/KVAmpGainWrap.h"

KVAmpGainWrap::KVAmpGainWrap (SingleValueControl* knob, GainHelperV2 curve)
    : baseGainDb (curve.y1), gain (std::make_unique<KVAmpGain>())
{
    bindings.push_back ({ knob, curve.relative() });
    knob->addTarget (this);
    updateGainFromControls();
    addSubProcessor (gain.get());
}

void KVAmpGainWrap::addControl (SingleValueControl* knob, GainHelperV2 curve)
{
    bindings.push_back ({ knob, curve.relative() });
    knob->addTarget (this);
    updateGainFromControls();
}

void KVAmpGainWrap::setBindingCurve (size_t index, GainHelperV2 relativeCurve)
{
    // The index must name an existing binding; the constructor's is 0.
    bindings[index].curve = relativeCurve;
    updateGainFromControls();
}

float KVAmpGainWrap::computeGainDb() const
{
    float d = baseGainDb;
    for (const auto& b : bindings)
        d += b.curve.linear (b.knob->getValue());
    return d;
}

void KVAmpGainWrap::updateGainFromControls()
{
    gain->setTargetValue (dbToGain (computeGainDb()));
}

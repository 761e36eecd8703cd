/*
 * Ties a knob's value to its own gain node, which runs as a sub-processor.
 */
#include "amp/graph/MasterControl.h"

MasterControl::MasterControl (GainHelperV2 curve, float initialValue)
    : SingleValueControl (initialValue), gainNode (this, curve), relativeCurve (curve.relative())
{
    addSubProcessor (&gainNode.getGain());
}

void MasterControl::setValue (float v)
{
    value = v;
    gainNode.updateGainFromControls();
}

void MasterControl::setExtraGain (float dB)
{
    // Shifting starts from the unshifted curve, so 3 then 5 dB gives 5.
    gainNode.setBindingCurve (0, dB == 0.0f ? relativeCurve : relativeCurve.shifted (dB));
}

/*
 * Spreads a knob value to the optional gain stages on either side of the distortion; the stages
 * must outlive the control, which keeps plain pointers to them.
 */
#include "amp/graph/VolumeControl.h"

void VolumeControl::setValue (float v)
{
    value = v;
    if (preGain != nullptr)
        preGain->updateGainFromControls();
    SingleValueControl::setValue (v);
    if (postGain != nullptr)
        postGain->updateGainFromControls();
}

void VolumeControl::setGainStages (KVAmpGainWrap* pre, KVAmpGainWrap* post)
{
    preGain = pre;
    postGain = post;
    if (preGain != nullptr)
        addSubProcessor (preGain);
    addSubProcessor (&distortion);
    if (postGain != nullptr)
        addSubProcessor (postGain);
}

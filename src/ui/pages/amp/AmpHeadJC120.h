#pragma once

#include "ui/pages/amp/AmpHead.h"

/** The "Jazz 120" front: the bright toggle, eight knobs, the two-position chorus knob and the power switch with its lamp. */
class AmpHeadJC120 : public AmpHead
{
public:
    AmpHeadJC120 (KVPluginExtAPI* api, KVParameterList* list, KVSliderAndKnobLabel* valueLabel);
};

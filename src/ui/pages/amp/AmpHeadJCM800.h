#pragma once

#include "ui/pages/amp/AmpHead.h"

/** The "Lead 800" front: the power switch (it has no lamp), the pre-overdrive toggle and six knobs. */
class AmpHeadJCM800 : public AmpHead
{
public:
    AmpHeadJCM800 (KVPluginExtAPI* api, KVParameterList* list, KVSliderAndKnobLabel* valueLabel);
};

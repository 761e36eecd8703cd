#pragma once

#include "ui/pages/amp/AmpHead.h"

/** The "65 Twang" front: bright and pre-overdrive toggles, the power switch with its lamp and seven knobs. */
class AmpHeadTwin : public AmpHead
{
public:
    AmpHeadTwin (KVPluginExtAPI* api, KVParameterList* list, KVSliderAndKnobLabel* valueLabel);
};

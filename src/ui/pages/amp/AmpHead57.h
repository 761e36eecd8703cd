#pragma once

#include "ui/pages/amp/AmpHead.h"

/** The "57 Delight" front: one pre-overdrive toggle, the power switch with its lamp and three knobs. */
class AmpHead57 : public AmpHead
{
public:
    AmpHead57 (KVPluginExtAPI* api, KVParameterList* list, KVSliderAndKnobLabel* valueLabel);
};

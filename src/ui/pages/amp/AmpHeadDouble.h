#pragma once

#include "ui/pages/amp/AmpHeadTriple.h"

/** The "Metal Double" front: the three-channel front on its own parameters. */
class AmpHeadDouble : public AmpHeadTriple
{
public:
    static constexpr int doubleFirstParam = 259;   // "AMP-Double-ChannelIndex"

    AmpHeadDouble (KVPluginExtAPI* api, KVParameterList* list, KVSliderAndKnobLabel* valueLabel);
};

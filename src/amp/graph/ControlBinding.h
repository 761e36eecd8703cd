#pragma once

#include "amp/graph/GainHelperV2.h"

class SingleValueControl;

/** Ties a node to a knob: the node reads the knob's current value through the curve. */
struct ControlBinding
{
    SingleValueControl* knob;   // not owned
    GainHelperV2 curve;
};

#pragma once

#include "amp/graph/AmpProcessor.h"

/** A soft clipper y = x / (1 + |x|). */
class ANModel : public AmpProcessor
{
public:
    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
};

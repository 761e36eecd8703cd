#pragma once

#include "amp/graph/KVFade.h"

/** A rising table; its owner multiplies by it. */
class KVFadeIn : public KVFade
{
public:
    explicit KVFadeIn (FadeType type = FadeType::Linear);
    std::vector<float> rising;

protected:
    void refill() override;
};

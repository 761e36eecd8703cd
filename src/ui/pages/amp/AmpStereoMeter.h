#pragma once

#include "ui/foundation/FXMeter.h"

/** A left and right level pair over a backdrop picture: two horizontal bars
    (left along the top edge, right along the bottom edge) or two vertical bars
    (left at the left edge, right at the right edge). */
class AmpStereoMeter : public juce::Component
{
public:
    AmpStereoMeter (const juce::Image& backdrop, const juce::Image& bar, bool horizontal);

    void setLevels (float left, float right);
    float getLevel (int side) const { return (side == 0 ? left : right).getLeftLevel(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    FXMeter left, right;

private:
    juce::Image backdrop;
    juce::Image bar;
    bool horizontal;
};

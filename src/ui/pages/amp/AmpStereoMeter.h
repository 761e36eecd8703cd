#pragma once

#include "ui/foundation/FXMeter.h"

/** A left and right level pair over a backdrop picture: two horizontal bars
    (left above, right 18 pixels below) or two vertical bars side by side. */
class AmpStereoMeter : public juce::Component
{
public:
    AmpStereoMeter (const juce::Image& backdrop, const juce::Image& bar, bool horizontal);

    void setLevels (float left, float right);
    float getLevel (int side) const { return (side == 0 ? left : right).getLevel(); }

    void paint (juce::Graphics&) override;
    void resized() override;

    FXMeter left, right;

private:
    juce::Image backdrop;
    bool horizontal;
};

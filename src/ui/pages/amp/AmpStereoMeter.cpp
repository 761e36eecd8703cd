#include "ui/pages/amp/AmpStereoMeter.h"

AmpStereoMeter::AmpStereoMeter (const juce::Image& back, const juce::Image& bar, bool h)
    : left (bar, h ? FXMeter::Direction::rightward : FXMeter::Direction::upward),
      right (bar, h ? FXMeter::Direction::rightward : FXMeter::Direction::upward), backdrop (back), horizontal (h)
{
    setOpaque (backdrop.isValid());
    setInterceptsMouseClicks (false, false);
    addAndMakeVisible (left);
    addAndMakeVisible (right);
}

void AmpStereoMeter::setLevels (float l, float r)
{
    left.setLevel (l);
    right.setLevel (r);
}

void AmpStereoMeter::paint (juce::Graphics& g)
{
    g.drawImageAt (backdrop, 0, 0);
}

void AmpStereoMeter::resized()
{
    if (horizontal)
    {
        left.setBounds (0, 0, getWidth(), 12);
        right.setBounds (0, 18, getWidth(), 12);
        return;
    }
    const int x = getWidth() / 2;
    left.setBounds (x - 5, 0, 3, getHeight());
    right.setBounds (x + 2, 0, 3, getHeight());
}

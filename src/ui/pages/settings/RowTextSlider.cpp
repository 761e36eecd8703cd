#include "ui/pages/settings/RowTextSlider.h"

#include "ui/foundation/KVLookAndFeelWhite.h"

RowTextSlider::RowTextSlider (juce::Slider::Listener* listener, double step)
    : KVTextSlider (listener, juce::Image(), nullptr, -1, step)
{
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    entry.setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    alwaysShowValue = true;
    fontOverride = KVLookAndFeelWhite::textSliderFontInfo_.getFont();
    hasFontOverride = true;
}

RowTextSlider::~RowTextSlider()
{
    entry.setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

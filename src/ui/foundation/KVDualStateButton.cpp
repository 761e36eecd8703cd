#include "ui/foundation/KVDualStateButton.h"

KVDualStateButton::KVDualStateButton (juce::Button::Listener* listener, const juce::Image& offStrip,
                                      const juce::Image& onStrip)
    : juce::Button (juce::String()), KVImageControl (offStrip), onImage (onStrip)
{
    setClickingTogglesState (true);
    if (listener != nullptr)
        addListener (listener);
    if (offStrip.isValid())
        setSize (offStrip.getWidth(), offStrip.getHeight() / 2);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void KVDualStateButton::paintButton (juce::Graphics& g, bool, bool)
{
    drawFrame (g, currentStrip(), currentFrame(), getHeight());
}

#include "ui/foundation/KVDStateButton.h"

#include "ui/foundation/KVPictures.h"

KVDStateButton::KVDStateButton (juce::Button::Listener* listener, const juce::Image& offStrip, const juce::Image& onStrip)
    : KVDualStateButton (listener, offStrip, onStrip)
{
    setTriggeredOnMouseDown (true);
    if (offStrip.getWidth() == 27)
        hoverImage = KVPictures::get ("hoverFrame27");
    else if (offStrip.getWidth() == 26)
        hoverImage = KVPictures::get ("hoverFrame26");
}

void KVDStateButton::paintButton (juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    if (isMouseOver && hoverImage.isValid())
        g.drawImageAt (hoverImage, 0, 0);
    KVDualStateButton::paintButton (g, isMouseOver, isButtonDown);
}

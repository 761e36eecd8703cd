#include "ui/foundation/FXImageButton.h"

FXImageButton::FXImageButton (juce::Button::Listener* l, const juce::Image& strip)
    : FXClickButton (nullptr, strip), listener (l)
{
    setClickingTogglesState (false);
}

void FXImageButton::clicked()
{
    if (listener != nullptr)
        listener->buttonClicked (this);
}

void FXImageButton::paintButton (juce::Graphics& g, bool isMouseOver, bool)
{
    if (! isEnabled())
        g.setOpacity (0.5f);
    if (isMouseOver && isEnabled())
        g.drawImageAt (hoverImage, 0, 0);
    drawFrame (g, currentFrame(), getHeight());
    drawText (g, getButtonText(), getWidth(), getHeight());
}

#include "ui/foundation/FXClickTextButton.h"

#include "ui/foundation/KVLookAndFeelWhite.h"

FXClickTextButton::FXClickTextButton (juce::Button::Listener* listener, const juce::Image& strip, const juce::String& text)
    : juce::TextButton (text), KVImageControl (strip)
{
    if (listener != nullptr)
        addListener (listener);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int FXClickTextButton::currentFrame() const
{
    const int frames = juce::jlimit (1, 3, numFrames (getHeight()));
    if (frames == 3)
        return isDown() ? 2 : (isOver() ? 1 : 0);
    if (frames == 2)
        return isDown() || isOver() ? 1 : 0;
    return 0;
}

void FXClickTextButton::paintButton (juce::Graphics& g, bool, bool isButtonDown)
{
    drawFrame (g, currentFrame(), getHeight());
    const bool white = dynamic_cast<KVLookAndFeelWhite*> (&getLookAndFeel()) != nullptr;
    g.setFont (getLookAndFeel().getTextButtonFont (*this, getHeight()));
    if (white && isButtonDown)
        g.setColour (juce::Colours::white);
    else
        g.setColour (useCustomTextColour ? customTextColour : findColour (juce::TextButton::textColourOffId));
    const auto text = getButtonText();
    if (getName().equalsIgnoreCase ("url"))
        g.drawText (text, 6, 0, getWidth() - 6, getHeight(), juce::Justification::centredLeft, false);
    else
        g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}

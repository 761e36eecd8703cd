/*
 * Draws a text button from a picture strip: frameFor turns the mouse state into a frame number,
 * and paintButton draws that frame and then the translated text over it. The number of frames
 * depends on the button's current height, so it is worked out again at each paint.
 */
#include "ui/foundation/FXClickTextButton.h"

#include "ui/foundation/KVLookAndFeelWhite.h"

FXClickTextButton::FXClickTextButton (juce::Button::Listener* listener, const juce::Image& strip, const juce::String& text)
    : juce::TextButton (text), KVImageControl (strip)
{
    if (listener != nullptr)
        addListener (listener);
    setLookAndFeel (&KVLookAndFeelWhite::getDefault());
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int FXClickTextButton::frameFor (bool hovered, bool down) const
{
    switch (numFrames (getHeight()))
    {
        // Pressed wins over hovered, since a pressed button is usually under the mouse too.
        case 3: return down ? 2 : (hovered ? 1 : 0);
        case 2: return down ? 1 : 0;
        case 1: return hovered ? 0 : -1;
        default: return -1;
    }
}

void FXClickTextButton::paintButton (juce::Graphics& g, bool hovered, bool down)
{
    // Two frames leave no hover picture, so dimming stands in for it. The colour set for the text
    // further down replaces this opacity.
    if (numFrames (getHeight()) == 2 && hovered && ! down)
        g.setOpacity (0.75f);
    drawFrame (g, frameFor (hovered, down), getHeight());

    const auto text = getButtonText();
    if (text.isEmpty())
        return;
    auto& skin = getLookAndFeel();
    g.setFont (skin.getTextButtonFont (*this, getHeight()));
    // typeid asks for exactly this class: a skin derived from it does not get the white text.
    if (typeid (skin) == typeid (KVLookAndFeelWhite) && down)
        g.setColour (juce::Colours::white);
    else
        g.setColour (useCustomTextColour ? customTextColour : findColour (juce::TextButton::textColourOnId));
    // The text is its own fallback, so a string without a translation is shown as it is.
    const auto shown = juce::translate (text, text);
    if (getName().equalsIgnoreCase ("url"))
        g.drawText (shown, 6, 0, getWidth(), getHeight(), juce::Justification::left, false);
    else
        g.drawText (shown, getLocalBounds(), juce::Justification::centred, false);
}

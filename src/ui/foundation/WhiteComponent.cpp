#include "ui/foundation/WhiteComponent.h"

WhiteComponent::WhiteComponent()
{
    setOpaque (false);
}

void WhiteComponent::paint (juce::Graphics& g)
{
    const float w = (float) juce::jmax (0, getWidth() - 20), h = (float) juce::jmax (0, getHeight() - 20);
    juce::Path panel;
    panel.addRoundedRectangle (10.0f, 10.0f, w, h, 6.0f);
    juce::DropShadow (juce::Colour (0x66000000), 10, {}).drawForPath (g, panel);
    g.setColour (juce::Colours::white);
    g.fillPath (panel);
    if (w <= 0.0f)
        return;
    auto band = [&] (float top, float bottom) {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe8e8e8), 0.0f, top, juce::Colour (0xffd0d0d0), 0.0f,
                                                 bottom, false));
        g.fillRect (juce::Rectangle<float> (11.0f, top, juce::jmax (0.0f, w - 2.0f), bottom - top));
    };
    band (11.0f, 59.0f);
    if (hasBottomBand)
        band ((float) getHeight() - 60.0f, (float) getHeight() - 11.0f);
}

void WhiteComponent::mouseDown (const juce::MouseEvent& e)
{
    if (auto* top = getTopLevelComponent())
        dragger.startDraggingComponent (top, e.getEventRelativeTo (top));
}

void WhiteComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* top = getTopLevelComponent())
        dragger.dragComponent (top, e.getEventRelativeTo (top), nullptr);
}

/*
 * Shows the value as one frame of the strip, picked anew on each paint. Dragging is sideways, with
 * the strip's width as the drag length for the whole range.
 */
#include "ui/foundation/KVSliderH.h"

KVSliderH::KVSliderH (juce::Slider::Listener* listener, const juce::Image& strip, KVParameterList* l, int id,
                      double interval)
    : KVSliderAndKnob (listener, strip, l, id, interval)
{
    setSliderStyle (juce::Slider::RotaryHorizontalDrag);
    // An invalid image has width 0, and the drag length must stay positive.
    setMouseDragSensitivity (juce::jmax (1, strip.getWidth()));
    setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    setRepaintsOnMouseActivity (true);
}

int KVSliderH::currentFrame() const
{
    const double range = getMaximum() - getMinimum();
    const double p = range > 0.0 ? (getValue() - getMinimum()) / range : 0.0;
    // Over a range of 0 to 10, the value 5 gives 47.5 and so frame 48.
    return juce::roundToInt (std::round (p * (numFrames96 - 1)));   // halves away from zero
}

void KVSliderH::paint (juce::Graphics& g)
{
    const int h = frameHeight();
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (0, (getHeight() - h) / 2);
    if (isHovered())
        g.setOpacity (0.75f);   // dimmed under the pointer
    drawFrame (g, currentFrame(), h);
}

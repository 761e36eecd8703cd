/*
 * Draws a fader by moving the graphics origin to the thumb's place and painting one frame there.
 * The offset is worked out from the current value on each paint, so no position is stored.
 */
#include "ui/foundation/KVSlider.h"

KVSlider::KVSlider (juce::Slider::Listener* listener, const juce::Image& thumb, KVParameterList* l, int id,
                    double interval)
    : KVSliderAndKnob (listener, thumb, l, id, interval)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

int KVSlider::thumbPosition() const
{
    if (! image.isValid() || getMaximum() <= getMinimum())
        return 0;
    const int thumbLength = vertical ? image.getHeight() / (pressedFrame ? 2 : 1) : image.getWidth();
    const int travel = (vertical ? getHeight() : getWidth()) - thumbLength;
    const double p = (getValue() - getMinimum()) / (getMaximum() - getMinimum());
    // With 100 pixels of travel and p at 0.25, a vertical thumb sits at 75 and a horizontal one at
    // 25: screen y grows downwards, so the maximum is at the top.
    return vertical ? (int) (travel - p * travel) : (int) (p * travel);
}

void KVSlider::paint (juce::Graphics& g)
{
    if (! isEnabled() || isMouseOverOrDragging())
        g.setOpacity (0.75f);
    const int frameHeight = image.getHeight() / (pressedFrame ? 2 : 1);
    const int frame = pressedFrame && isMouseButtonDown() ? 1 : 0;
    juce::Graphics::ScopedSaveState state (g);
    if (vertical)
        g.setOrigin (0, thumbPosition());
    else
        g.setOrigin (thumbPosition(), (getHeight() - frameHeight) / 2);
    drawFrame (g, frame, frameHeight);
}

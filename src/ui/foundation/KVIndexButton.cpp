/*
 * Steps a whole-number value through a range and shows the frame and name that belong to it.
 * Values start at firstValue, while frames and names count from 0, so the drawing code subtracts
 * firstValue. A plain click advances through clicked; presses with modifiers are kept from the
 * base button and handled on release.
 */
#include "ui/foundation/KVIndexButton.h"

KVIndexButton::KVIndexButton (juce::Button::Listener* listener, const juce::Image& strip, KVParameterList* l, int id,
                              const juce::StringArray& n)
    : juce::Button (juce::String()), KVImageControl (strip),
      KVBoundControl (l, id, dynamic_cast<juce::ChangeListener*> (listener)), names (n), owner (listener)
{
    if (listener != nullptr)
        addListener (listener);
    if (isBound())
    {
        state = (int) readParameter();
        setTooltip (parameterTooltip());
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int KVIndexButton::firstValue() const { return isBound() ? (int) minimum() : 0; }

int KVIndexButton::numValues() const
{
    if (isBound())
        return juce::jmax (1, (int) maximum() - (int) minimum() + 1);
    // At least 1 is returned even without a picture, because clicked divides by this count.
    return juce::jmax (1, numFrames (getHeight()));
}

int KVIndexButton::currentFrame() const
{
    const int frame = state - firstValue();
    return frame >= 0 && frame < numFrames (getHeight()) ? frame : -1;
}

void KVIndexButton::update()
{
    state = (int) readParameter();
    repaint();
    sendChangeMessage();
}

void KVIndexButton::clicked()
{
    const int first = firstValue();
    const int count = numValues();
    const int offset = juce::jlimit (0, count - 1, state - first);   // an out-of-range value restarts the cycle
    // With values 1 to 3, a state of 2 has offset 1 and moves to 3; a state of 3 has offset 2, and
    // (2 + 1) % 3 = 0 brings it back to 1.
    state = first + (offset + 1) % count;
    repaint();
}

void KVIndexButton::paintButton (juce::Graphics& g, bool, bool)
{
    drawFrame (g, state - firstValue(), getHeight());   // a value past the strip counts as refused
    const int nameIndex = state - firstValue();
    // Names are checked apart from frames: a value may have a picture and no name, or the reverse.
    if (juce::isPositiveAndBelow (nameIndex, names.size()))
        drawText (g, names[nameIndex], getWidth(), getHeight());
}

void KVIndexButton::mouseDown (const juce::MouseEvent& e)
{
    // The base button never sees a press with a modifier, so it does not go down and no click
    // follows.
    if (modifierFor (e.mods) == Modifier::none)
        juce::Button::mouseDown (e);
}

void KVIndexButton::mouseUp (const juce::MouseEvent& e)
{
    switch (modifierFor (e.mods))
    {
        case Modifier::automationWindow: openAutomationWindow(); return;
        case Modifier::reset:
            state = (int) defaultValue();
            repaint();
            // No click happens on this path, so the owner is called directly to learn of the new
            // value.
            if (owner != nullptr)
                owner->buttonClicked (this);
            return;
        case Modifier::none: juce::Button::mouseUp (e); return;
    }
}

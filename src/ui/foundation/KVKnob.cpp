/*
 * Maps a slider value to a film-strip frame and passes each move on to the linked knobs.
 * valueChanged compares the value with lastValue, shortens the move if a linked knob would leave
 * its range, and only then moves the others. The moving flag stops the calls this sets off from
 * starting another round.
 */
#include "ui/foundation/KVKnob.h"

KVKnob::KVKnob (juce::Slider::Listener* listener, const juce::Image& strip, KVParameterList* l, int id, double interval)
    : KVSliderAndKnob (listener, strip, l, id, interval)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    lastValue = getValue();
}

int KVKnob::currentFrame() const
{
    const int frames = numFrames (getHeight());
    const double v = getValue();
    if (getName() == "JC120 Chorus Knob")
    {
        const int position = (int) v;
        // This knob, known by its name, uses two fixed frames. The value is cut to a whole number
        // first, so 0.9 still shows frame 12.
        return position == 0 ? 12 : (position == 1 ? 18 : -1);
    }
    const double low = getMinimum(), high = getMaximum();
    // An empty range would divide by zero below; it shows frame 0 if the strip has one.
    if (frames <= 0 || high <= low)
        return frames > 0 ? 0 : -1;
    // Rounded down: with 31 frames and a range of 0 to 10, 5 gives frame 15, and only 10 reaches
    // frame 30.
    return (int) ((frames - 1) * (v - low) / (high - low));
}

void KVKnob::paint (juce::Graphics& g)
{
    if (! isEnabled() || isMouseOverOrDragging())
        g.setOpacity (0.75f);
    drawFrame (g, currentFrame(), getHeight());
}

void KVKnob::valueChanged()
{
    if (moving)
        return;
    const juce::ScopedValueSetter<bool> guard (moving, true);
    // Each pass can shorten the move for one blocking knob, and the next checks the shorter move
    // against all links again. Going from 5 to 8 with a linked knob at 9 of 10 leaves room for 1:
    // this knob is set to 6, and the second pass moves the other to 10.
    for (int pass = 0; pass < 4; ++pass)
    {
        const double delta = getValue() - lastValue;
        KVKnob* blocking = nullptr;
        double room = 0.0;
        for (auto* knob : linkedKnobs)
        {
            if (knob == nullptr || knob == this || knob->moving)
                continue;
            const double target = knob->getValue() + delta;
            if (target < knob->getMinimum() || target > knob->getMaximum())
            {
                blocking = knob;
                room = (target < knob->getMinimum() ? knob->getMinimum() : knob->getMaximum()) - knob->getValue();
                break;
            }
        }
        if (blocking != nullptr)
        {
            // Cut the move back so that the blocking knob lands exactly on its end.
            setValue (lastValue + room, juce::sendNotificationSync);
            continue;
        }
        lastValue = getValue();
        for (auto* knob : linkedKnobs)
            if (knob != nullptr && knob != this && ! knob->moving)
                knob->setValue (knob->getValue() + delta, juce::sendNotificationAsync);
        break;
    }
    // Runs after the links are settled, so the base class sees the shortened value and not the one
    // first dragged to.
    KVSliderAndKnob::valueChanged();
}

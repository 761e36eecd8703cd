/*
 * Moves one read-out label between controls and turns typed text into a value for the current
 * owner. Label and control point at each other without owning, so whichever is destroyed first
 * clears the other's pointer. Typed text passes through vetEntry(); an accepted value goes to the
 * owner, and the resulting change comes back through its valueChanged().
 */
#include "ui/foundation/KVSliderAndKnobLabel.h"

#include "ui/foundation/KVSliderAndKnob.h"

KVSliderAndKnobLabel::KVSliderAndKnobLabel (const juce::Image& background) : KVLabel ({}, {}, background)
{
}

KVSliderAndKnobLabel::~KVSliderAndKnobLabel()
{
    if (owner != nullptr)
        owner->readoutLabel = nullptr;
}

void KVSliderAndKnobLabel::setOwner (KVSliderAndKnob* newOwner)
{
    // The previous owner must let go first, or two controls would write to this label.
    if (owner != nullptr && owner != newOwner)
        owner->readoutLabel = nullptr;
    owner = newOwner;
    if (owner == nullptr)
        return;
    owner->readoutLabel = this;
    unitSuffix = owner->getTextValueSuffix();
    setEditable (true, false, false);
    setWantsKeyboardFocus (true);
    showValue (owner->readoutText());
}

void KVSliderAndKnobLabel::ownerDestroyed (KVSliderAndKnob* dying)
{
    // A label already handed to another control keeps its new owner.
    if (owner == dying)
        owner = nullptr;
}

void KVSliderAndKnobLabel::showValue (const juce::String& text)
{
    setText (text, juce::dontSendNotification);
}

bool KVSliderAndKnobLabel::vetEntry (const juce::String& text, double minimum, double maximum, double current,
                                     double& value)
{
    const auto t = text.trim();
    if (t.isEmpty() || ! t.containsOnly ("-0123456789."))
        return false;
    const int minus = t.indexOfChar ('-');
    // A minus may stand only at the start: "5-3" has it at index 1 and "--5" has a second one, so
    // both are refused.
    if (minus > 0 || t.lastIndexOfChar ('-') != minus)
        return false;
    if (t.indexOfChar ('.') != t.lastIndexOfChar ('.') || t.startsWithChar ('.') || t.endsWithChar ('.')
        || t.startsWith ("-."))
        return false;
    if (t == "-")
        return false;
    const double v = t.getDoubleValue();
    if (v < minimum || v > maximum || v == current)
        return false;
    value = v;
    return true;
}

void KVSliderAndKnobLabel::textWasEdited()
{
    double value = 0.0;
    if (owner != nullptr
        && vetEntry (getText(), owner->getMinimum(), owner->getMaximum(), owner->getValue(), value))
    {
        owner->setValue (value, juce::sendNotificationSync);
        return;
    }
    showValue (valueText);   // refused: the read-out shows what it showed before
}

#pragma once

#include "ui/foundation/KVLabel.h"

class KVSliderAndKnob;

/** The read-out label a page hands from control to control: it shows the
    value of its owner and lets the user type a new one. An entry is taken only
    when it is a plain number inside the owner's range and differs from the
    current value; without an owner every entry is refused. */
class KVSliderAndKnobLabel : public KVLabel
{
public:
    explicit KVSliderAndKnobLabel (const juce::Image& background = {});
    ~KVSliderAndKnobLabel() override;

    /** Links this label with a control (both ways); null unlinks and keeps the text. */
    void setOwner (KVSliderAndKnob* newOwner);
    KVSliderAndKnob* getOwner() const { return owner; }

    /** The owner shows a new value. */
    void showValue (const juce::String& text);
    /** The owner is going away. */
    void ownerDestroyed (KVSliderAndKnob* dying);

    /** Checks typed text against a range and the current value; on success sets value. */
    static bool vetEntry (const juce::String& text, double minimum, double maximum, double current, double& value);

protected:
    void textWasEdited() override;

private:
    KVSliderAndKnob* owner = nullptr;
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KVSliderAndKnob;

/** The read-out label a page hands from control to control: it shows the
    value of its owner and lets the user type a new one. An entry is taken only
    when it is a plain number inside the owner's range and differs from the
    current value; without an owner every entry is refused. */
class KVSliderAndKnobLabel : public juce::Label
{
public:
    KVSliderAndKnobLabel();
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

    juce::String unitSuffix;
    juce::String valueText;

protected:
    void textWasEdited() override;
    void editorShown (juce::TextEditor*) override;

private:
    KVSliderAndKnob* owner = nullptr;
};

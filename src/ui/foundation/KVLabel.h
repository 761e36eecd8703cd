#pragma once

#include "ui/foundation/KVImageControl.h"

/** A first-generation label: a value followed by its unit over an optional
    background picture. When a page makes it editable, the entry field edits
    the bare value and takes digits, "-" and "." only. */
class KVLabel : public juce::Label, public KVImageControl
{
public:
    KVLabel (const juce::String& unitSuffix, const juce::String& text, const juce::Image& background);

    /** Shows value + unit; the entry field starts from the bare value. */
    void setText (const juce::String& value, juce::NotificationType notification);

    void paint (juce::Graphics&) override;

    juce::String unitSuffix;
    juce::String valueText;

protected:
    void editorShown (juce::TextEditor*) override;
};

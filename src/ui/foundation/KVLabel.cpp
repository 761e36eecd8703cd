/*
 * Shows a value with its unit and lets the entry field edit the value alone. setText keeps the
 * bare value in valueText and gives the label the joined text; editorShown later fills the field
 * from valueText. A background picture, if there is one, also changes the editor's colours.
 */
#include "ui/foundation/KVLabel.h"

#include "ui/foundation/KVLookAndFeel.h"

KVLabel::KVLabel (const juce::String& unit, const juce::String& text, const juce::Image& background)
    : juce::Label ({}, text), KVImageControl (background), unitSuffix (unit)
{
    setLookAndFeel (&KVLookAndFeel::getDefault());
    setEditable (false, false, false);
    setWantsKeyboardFocus (false);
    setFont (juce::Font ("Helvetica", 8.5f, juce::Font::plain));
    setJustificationType (juce::Justification::centred);
}

void KVLabel::setText (const juce::String& value, juce::NotificationType notification)
{
    valueText = value;
    juce::Label::setText (valueText + unitSuffix, notification);
}

void KVLabel::paint (juce::Graphics& g)
{
    if (image.isValid())
        g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, 0, getWidth(), getHeight());
    juce::Label::paint (g);
}

void KVLabel::editorShown (juce::TextEditor* editor)
{
    editor->setLookAndFeel (&KVLookAndFeel::getDefault());
    // Over a picture the editor's background and outlines turn transparent so that the artwork
    // shows through.
    const bool picture = image.isValid();
    if (picture)
        editor->setColour (juce::TextEditor::textColourId, juce::Colour (0xffd2d2d2));
    editor->setColour (juce::TextEditor::backgroundColourId, picture ? juce::Colours::transparentWhite : juce::Colour (0xcfffffff));
    editor->setColour (juce::TextEditor::highlightColourId, juce::Colour (0xff316ac5));
    editor->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    editor->setColour (juce::TextEditor::outlineColourId, picture ? juce::Colours::transparentWhite : juce::Colour (0xffeb9b0f));
    editor->setColour (juce::TextEditor::focusedOutlineColourId, picture ? juce::Colours::transparentWhite : juce::Colour (0xff00b0ec));
    // The label would start the field with the unit included; a label showing "12 dB" is edited as
    // "12". No change message is sent for this.
    editor->setText (valueText, false);
    // A limit of 0 means any length; only the characters are restricted, so "1-2." can still be
    // typed.
    editor->setInputRestrictions (0, "-0123456789.");
    editor->setWantsKeyboardFocus (true);
    editor->selectAll();
}

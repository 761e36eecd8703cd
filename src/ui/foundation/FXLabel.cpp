/*
 * An editable label over a picture, in one of two skins fixed at construction. paint draws the
 * frame that currentFrame picks and then lets juce::Label draw the text on top, and editorShown
 * fits the text editor to the same skin when editing starts.
 */
#include "ui/foundation/FXLabel.h"

#include "ui/foundation/KVLookAndFeelWhite.h"

FXLabel::FXLabel (const juce::Image& picture, bool whiteSkin) : KVImageControl (picture), white (whiteSkin)
{
    // At full scale, long text is not squeezed to fit the width.
    setMinimumHorizontalScale (1.0f);
    if (white)
    {
        setLookAndFeel (&KVLookAndFeelWhite::getDefault());
        setFont (KVLookAndFeelWhite::textENFontInfo_.getFont());
        setColour (juce::Label::textColourId, juce::Colours::black);
    }
    else
    {
        setLookAndFeel (&KVLookAndFeelV1::getDefault());
        setFont (KVLookAndFeelV1::widgetFontInfo_.getFont());
    }
}

int FXLabel::currentFrame() const
{
    const int frames = numFrames (getHeight());
    if (frames == 1)
        return 0;
    // Editing wins over hovering; the mouse also counts as over the label when it is over a child.
    if (frames >= 3)
        return isBeingEdited() ? 2 : (isMouseOver (true) ? 1 : 0);
    return -1;   // a picture of any other length is not drawn
}

void FXLabel::paint (juce::Graphics& g)
{
    drawFrame (g, currentFrame(), getHeight());
    juce::Label::paint (g);
}

void FXLabel::editorShown (juce::TextEditor* editor)
{
    editor->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    if (white)
    {
        // Centres the line vertically: an editor 24 high with a font 14 high gets an indent of 5.
        // An editor lower than the font gets 0.
        const int indent = juce::jmax (0, (editor->getHeight() - (int) getFont().getHeight()) / 2);
        editor->setJustification (juce::Justification::centredLeft);
        editor->setIndents (indent, indent);
        return;
    }
    editor->setFont (KVLookAndFeelV1::widgetFontInfo_.getFont());
    editor->setBorder ({ 0, 0, 0, 0 });
    editor->setIndents (0, 4);
}

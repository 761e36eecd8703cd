#include "ui/foundation/KVSimpleComboBox.h"

#include "ui/foundation/KVLookAndFeelV1.h"

KVSimpleComboBox::KVSimpleComboBox (juce::ComboBox::Listener* listener, const juce::Image& strip)
    : juce::ComboBox (juce::String()), KVImageControl (strip)
{
    setLookAndFeel (&KVLookAndFeelV1::getDefault());
    setJustificationType (juce::Justification::centred);
    if (listener != nullptr)
        addListener (listener);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The hover frame is chosen from where the pointer is when painting; the
    // pointer coming and going asks for that painting.
    setRepaintsOnMouseActivity (true);
}

int KVSimpleComboBox::frameFor (bool hovered, bool open) const
{
    switch (numFrames (getHeight()))
    {
        case 3: return hovered ? (open ? 2 : 1) : 0;
        case 2: return hovered ? (open ? 1 : 0) : -1;
        default: return -1;
    }
}

void KVSimpleComboBox::paint (juce::Graphics& g)
{
    drawFrame (g, currentFrame(), getHeight());
}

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
}

int KVSimpleComboBox::currentFrame() const
{
    const int frames = numFrames (getHeight());
    const bool open = isPopupActive();
    const bool hover = isMouseOver (true);
    if (frames >= 3)
        return open ? 2 : (hover ? 1 : 0);
    if (frames == 2)
        return open ? 1 : (hover ? 0 : -1);
    return frames == 1 ? 0 : -1;
}

void KVSimpleComboBox::paint (juce::Graphics& g)
{
    drawFrame (g, currentFrame(), getHeight());
}

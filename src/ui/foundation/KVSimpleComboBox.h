#pragma once

#include "ui/foundation/KVImageControl.h"

/** A list box drawn from a strip: three frames (normal, hover, open under the
    mouse), or two (hover, open under the mouse; nothing drawn elsewhere).
    Any other strip draws nothing. The text is placed by the dark skin. */
class KVSimpleComboBox : public juce::ComboBox, public KVImageControl
{
public:
    KVSimpleComboBox (juce::ComboBox::Listener* listener, const juce::Image& strip);

    /** The frame shown for a state, or -1 when nothing is drawn. */
    int frameFor (bool hovered, bool open) const;
    /** The frame shown now: the pointer's place is read when painting. */
    int currentFrame() const { return frameFor (isMouseOver (true), isPopupActive()); }
    void paint (juce::Graphics&) override;
};

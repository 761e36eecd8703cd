#pragma once

#include "ui/foundation/KVImageControl.h"

/** A list box drawn from a strip: three frames (normal, hover, open), or two
    (hover, open; nothing drawn at rest). The text is placed by the dark skin. */
class KVSimpleComboBox : public juce::ComboBox, public KVImageControl
{
public:
    KVSimpleComboBox (juce::ComboBox::Listener* listener, const juce::Image& strip);

    /** The frame for the current state, or -1 when nothing is drawn. */
    int currentFrame() const;
    void paint (juce::Graphics&) override;
};

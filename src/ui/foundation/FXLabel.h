#pragma once

#include "ui/foundation/KVImageControl.h"

/** An effect page's editable name: a one-frame picture is its background;
    three frames show normal, hover and editing. The dark skin draws it; the
    white variant draws black text in the dialog face. */
class FXLabel : public juce::Label, public KVImageControl
{
public:
    FXLabel (const juce::Image& picture, bool whiteSkin = false);

    /** The frame for the current state; -1 when the picture has no frames for this height. */
    int currentFrame() const;

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }

protected:
    void editorShown (juce::TextEditor*) override;

private:
    bool white;
};

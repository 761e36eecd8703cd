#pragma once

#include "ui/foundation/KVClickButton.h"

class KVPluginController;

/** A button that plays a note while held: note-on (velocity 80) on press and
    note-off on release, queued for the audio thread like a key press. A
    disabled button queues nothing. */
class KVMIDIClickButton : public KVClickButton
{
public:
    KVMIDIClickButton (juce::Button::Listener* listener, const juce::Image& strip, KVPluginController& controller,
                       int note);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    int note;

private:
    void post (juce::uint8 status);

    KVPluginController& controller;
    bool sounding = false;
};

/*
 * Turns a press into a note-on and its release into a note-off, both built by post() and handed to
 * the controller. The sounding flag pairs them.
 */
#include "ui/foundation/KVMIDIClickButton.h"

#include "plugin/KVPluginController.h"

KVMIDIClickButton::KVMIDIClickButton (juce::Button::Listener* listener, const juce::Image& strip,
                                      KVPluginController& c, int n)
    : KVClickButton (listener, strip), note (n), controller (c)
{
}

void KVMIDIClickButton::post (juce::uint8 status)
{
    KVMidiEvent event;
    event.numBytes = 3;
    event.status = status;
    event.channel = 0;
    // Keeps the byte within MIDI's seven bits: a note of 130 goes out as 127.
    event.data1 = (juce::uint8) juce::jlimit (0, 127, note);
    event.data2 = 80;
    event.samplePosition = -1;
    controller.postMidiEvent (event);
}

void KVMIDIClickButton::mouseDown (const juce::MouseEvent& e)
{
    KVClickButton::mouseDown (e);
    if (! isEnabled() || sounding)
        return;
    sounding = true;
    post (0x90);
}

void KVMIDIClickButton::mouseUp (const juce::MouseEvent& e)
{
    KVClickButton::mouseUp (e);
    // Tests sounding and not isEnabled(), so a button disabled while held still ends its note.
    if (! sounding)
        return;
    sounding = false;   // released inside or outside: the note always ends
    post (0x80);
}

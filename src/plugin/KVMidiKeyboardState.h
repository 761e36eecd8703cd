#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The instance's keyboard state: host notes update it, the on-screen
    keyboard reads it and queues its own notes into it. */
class KVMidiKeyboardState : public juce::MidiKeyboardState
{
};

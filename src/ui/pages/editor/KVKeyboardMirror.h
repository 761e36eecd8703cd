#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <cstdint>

class KVMidiKeyboardState;

/** The on-screen keyboard's own state, on the message thread: it lights the
    keys that sound in the processor (polled from its keyboard state) and
    passes the user's own keys on to the processor. The keyboard component
    listens to this state only, so the audio thread never calls into the
    component, not even while it is being built or taken apart.
    Message thread only. */
class KVKeyboardMirror : private juce::MidiKeyboardState::Listener, private juce::Timer
{
public:
    explicit KVKeyboardMirror (KVMidiKeyboardState& processorState);
    ~KVKeyboardMirror() override;

    /** The state the keyboard component shows and plays into. */
    juce::MidiKeyboardState& getState() noexcept { return shown; }

    /** Takes the notes that started or stopped in the processor since the
        last look; the timer calls it 30 times a second. */
    void update();

private:
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void timerCallback() override { update(); }

    KVMidiKeyboardState& processor;
    juce::MidiKeyboardState shown;
    std::array<uint16_t, 128> lastSeen {};   // the processor's channels per note at the last look
    bool mirroring = false;                  // set while update() changes `shown`: those are not the user's keys
};

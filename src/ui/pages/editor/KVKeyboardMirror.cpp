#include "ui/pages/editor/KVKeyboardMirror.h"

#include "plugin/KVMidiKeyboardState.h"

KVKeyboardMirror::KVKeyboardMirror (KVMidiKeyboardState& processorState) : processor (processorState)
{
    shown.addListener (this);
    update();
    startTimerHz (30);
}

KVKeyboardMirror::~KVKeyboardMirror()
{
    stopTimer();
    shown.removeListener (this);
}

void KVKeyboardMirror::update()
{
    // Only changes are taken: a key the user let go of stays dark even while
    // the processor has not yet played its release, and a key the user holds
    // stays lit while the processor has not yet played it.
    const juce::ScopedValueSetter<bool> notTheUser (mirroring, true);
    for (int note = 0; note < 128; ++note)
    {
        const auto now = processor.channelsOf (note);
        const auto changed = (uint16_t) (now ^ lastSeen[(size_t) note]);
        lastSeen[(size_t) note] = now;
        for (int channel = 1; changed != 0 && channel <= 16; ++channel)
        {
            const auto bit = (uint16_t) (1u << (channel - 1));
            if ((changed & bit) == 0)
                continue;
            if ((now & bit) != 0 && ! shown.isNoteOn (channel, note))
                shown.noteOn (channel, note, 1.0f);
            else if ((now & bit) == 0)
                shown.noteOff (channel, note, 0.0f);
        }
    }
}

void KVKeyboardMirror::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    if (! mirroring)
        processor.noteOn (midiChannel, midiNoteNumber, velocity);
}

void KVKeyboardMirror::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    if (! mirroring)
        processor.noteOff (midiChannel, midiNoteNumber, velocity);
}

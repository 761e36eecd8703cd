/*
 * Merges on-screen keys into the MIDI of the next block and tracks the sounding notes as one
 * 16-bit channel mask per note. Calls to noteOn and noteOff only queue a key; the masks change
 * when processNextMidiBuffer takes it, so a queued key does not show as sounding before then.
 */
#include "plugin/KVMidiKeyboardState.h"

bool KVMidiKeyboardState::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    return queue (midiChannel, midiNoteNumber, velocity, true);
}

bool KVMidiKeyboardState::noteOff (int midiChannel, int midiNoteNumber, float velocity)
{
    return queue (midiChannel, midiNoteNumber, velocity, false);
}

bool KVMidiKeyboardState::queue (int midiChannel, int midiNoteNumber, float velocity, bool on)
{
    if (midiChannel < 1 || midiChannel > 16 || ! juce::isPositiveAndBelow (midiNoteNumber, 128))
        return false;
    // An AbstractFifo allows one writer at a time; the lock makes several calling threads take
    // turns.
    const juce::SpinLock::ScopedLockType producer (producerLock);
    // The slot is published when scope is destroyed, after the key is written and before the lock
    // is released.
    const auto scope = fifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 == 0)
        return false;
    const int slot = scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2;
    keys[(size_t) slot] = { midiChannel, midiNoteNumber, juce::jlimit (0.0f, 1.0f, velocity), on };
    return true;
}

bool KVMidiKeyboardState::isNoteOn (int midiChannel, int midiNoteNumber) const noexcept
{
    return midiChannel >= 1 && midiChannel <= 16 && isNoteOnForChannels (1 << (midiChannel - 1), midiNoteNumber);
}

bool KVMidiKeyboardState::isNoteOnForChannels (int midiChannelMask, int midiNoteNumber) const noexcept
{
    return (channelsOf (midiNoteNumber) & midiChannelMask) != 0;
}

uint16_t KVMidiKeyboardState::channelsOf (int midiNoteNumber) const noexcept
{
    return juce::isPositiveAndBelow (midiNoteNumber, 128) ? noteStates[(size_t) midiNoteNumber].load (std::memory_order_relaxed)
                                                          : uint16_t { 0 };
}

void KVMidiKeyboardState::setChannel (int note, int midiChannel, bool on)
{
    if (! juce::isPositiveAndBelow (note, 128) || midiChannel < 1 || midiChannel > 16)
        return;
    auto& state = noteStates[(size_t) note];
    // Channel 1 is bit 0, so channel 10 gives 512.
    const auto bit = (uint16_t) (1u << (midiChannel - 1));
    // A separate load and store are enough because only one thread at a time changes the masks.
    const auto old = state.load (std::memory_order_relaxed);
    state.store ((uint16_t) (on ? old | bit : old & ~bit), std::memory_order_relaxed);
}

void KVMidiKeyboardState::apply (const juce::MidiMessage& message)
{
    // JUCE treats a note-on of velocity 0 as a note-off, so it clears the bit.
    if (message.isNoteOn())
        setChannel (message.getNoteNumber(), message.getChannel(), true);
    else if (message.isNoteOff())
        setChannel (message.getNoteNumber(), message.getChannel(), false);
    else if (message.isAllNotesOff())
        for (int note = 0; note < 128; ++note)
            setChannel (note, message.getChannel(), false);
}

void KVMidiKeyboardState::processNextMidiBuffer (juce::MidiBuffer& buffer, int startSample)
{
    // Runs before the queued keys are added, so those are not applied twice.
    for (const auto metadata : buffer)
        apply (metadata.getMessage());

    const auto scope = fifo.read (fifo.getNumReady());
    auto inject = [&] (int start, int size)
    {
        for (int i = start; i < start + size; ++i)
        {
            const auto& key = keys[(size_t) i];
            const auto message = key.on ? juce::MidiMessage::noteOn (key.channel, key.note, key.velocity)
                                        : juce::MidiMessage::noteOff (key.channel, key.note, key.velocity);
            apply (message);
            buffer.addEvent (message, startSample);
        }
    };
    // The ready keys may wrap round the end of the array; reading the two ranges in this order
    // keeps them in sequence.
    inject (scope.startIndex1, scope.blockSize1);
    inject (scope.startIndex2, scope.blockSize2);
}

void KVMidiKeyboardState::reset()
{
    for (auto& state : noteStates)
        state.store (0, std::memory_order_relaxed);
    // The returned scope ends at once, which marks the queued keys as read.
    fifo.read (fifo.getNumReady());
}

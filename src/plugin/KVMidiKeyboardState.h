#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

/** The instance's keyboard state: which notes sound on which channels, and
    the keys the on-screen keyboard plays. The audio thread owns it: host notes
    update it there, the on-screen keyboard's keys wait in a fixed-size queue
    until the next block takes them, and other threads read the notes through
    atomics. It calls no one back, so no window is ever reached from the audio
    thread (an editor keeps a state of its own and mirrors this one). */
class KVMidiKeyboardState
{
public:
    /** Keys queued and not yet taken by a block; more are dropped. */
    static constexpr int queueSize = 256;

    /** Any thread but the audio thread: queues a key of the on-screen keyboard
        for the next block. False when the queue is full and the key is dropped. */
    bool noteOn (int midiChannel, int midiNoteNumber, float velocity);
    bool noteOff (int midiChannel, int midiNoteNumber, float velocity);

    /** Any thread: whether the note sounds on the channel (1..16) or on any
        channel of the mask (bit 0 is channel 1), as of the last block. */
    bool isNoteOn (int midiChannel, int midiNoteNumber) const noexcept;
    bool isNoteOnForChannels (int midiChannelMask, int midiNoteNumber) const noexcept;
    /** Any thread: the channels the note sounds on, as a mask. */
    uint16_t channelsOf (int midiNoteNumber) const noexcept;

    /** Audio thread only: notes the host's notes of the buffer, then adds
        the queued keys to it at startSample and notes them too. */
    void processNextMidiBuffer (juce::MidiBuffer& buffer, int startSample);

    /** While no block runs (preparing): every note off, queued keys dropped. */
    void reset();

private:
    struct QueuedKey
    {
        int channel, note;
        float velocity;
        bool on;
    };

    bool queue (int midiChannel, int midiNoteNumber, float velocity, bool on);
    void apply (const juce::MidiMessage& message);   // audio thread only
    void setChannel (int note, int midiChannel, bool on);

    std::array<std::atomic<uint16_t>, 128> noteStates {};   // written by the audio thread, read by any
    juce::AbstractFifo fifo { queueSize + 1 };            // one slot stays free in an AbstractFifo
    std::array<QueuedKey, queueSize + 1> keys {};
    juce::SpinLock producerLock;                           // held only for the write of one key
};

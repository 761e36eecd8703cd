// The processor's keyboard state: host notes light it on the audio thread,
// the on-screen keyboard's keys wait in its queue and join the next block,
// and other threads read it without ever being called back.

#include "plugin/KVMidiKeyboardState.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Puts each message one frame after the one before it, from frame 0, so the list's order is also
// the order in time.
juce::MidiBuffer bufferOf (std::initializer_list<juce::MidiMessage> messages)
{
    juce::MidiBuffer buffer;
    int frame = 0;
    for (const auto& m : messages)
        buffer.addEvent (m, frame++);
    return buffer;
}
} // namespace

TEST (KeyboardState, HostNotesLightTheirChannelsUntilReleased)
{
    KVMidiKeyboardState state;
    struct Step { juce::MidiMessage message; uint16_t channelsOf60; };
    // Bit n - 1 of a mask stands for channel n: channels 1 and 3 give 0x0001 + 0x0004 = 0x0005,
    // channel 5 alone 0x0010. The steps share one state, so each mask is what all the messages so
    // far leave on note 60.
    const Step steps[] = {
        { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0x0001 },
        { juce::MidiMessage::noteOn (3, 60, (juce::uint8) 90), 0x0005 },
        { juce::MidiMessage::noteOn (3, 60, (juce::uint8) 0), 0x0001 },   // a note-on of velocity 0 releases
        { juce::MidiMessage::noteOn (2, 61, (juce::uint8) 90), 0x0001 },
        { juce::MidiMessage::controllerEvent (1, 64, 127), 0x0001 },
        { juce::MidiMessage::noteOff (1, 60), 0x0000 },
        { juce::MidiMessage::noteOn (5, 60, (juce::uint8) 90), 0x0010 },
        { juce::MidiMessage::allNotesOff (4), 0x0010 },
        { juce::MidiMessage::allNotesOff (5), 0x0000 },
    };
    for (const auto& s : steps)
    {
        auto buffer = bufferOf ({ s.message });
        state.processNextMidiBuffer (buffer, 0);
        EXPECT_EQ (state.channelsOf (60), s.channelsOf60) << s.message.getDescription();
    }
    // Note 61 was struck on channel 2 and nothing released it, as the two all-notes-off messages
    // were for channels 4 and 5. Mask 0x0003 holds channel 2's bit, 0x0002; 0xfffd holds every
    // channel's but that one.
    EXPECT_TRUE (state.isNoteOn (2, 61));
    EXPECT_FALSE (state.isNoteOn (1, 61));
    EXPECT_TRUE (state.isNoteOnForChannels (0x0003, 61));
    EXPECT_FALSE (state.isNoteOnForChannels (0xfffd, 61));
    EXPECT_EQ (state.channelsOf (128), 0);
    EXPECT_EQ (state.channelsOf (-1), 0);
    EXPECT_FALSE (state.isNoteOn (0, 61));

    state.reset();
    EXPECT_EQ (state.channelsOf (61), 0);
}

TEST (KeyboardState, QueuedKeysJoinTheNextBlockAfterTheHostsNotes)
{
    KVMidiKeyboardState state;
    EXPECT_TRUE (state.noteOn (1, 64, 0.5f));
    EXPECT_FALSE (state.isNoteOn (1, 64)) << "a queued key sounds once a block has played it";

    auto buffer = bufferOf ({ juce::MidiMessage::noteOn (2, 40, (juce::uint8) 80) });
    // The 7 is the frame at which queued keys are put into the block, so the key lands behind the
    // host's note at frame 0. Its velocity of 0.5 is 63.5 of 127 and comes out as 64.
    state.processNextMidiBuffer (buffer, 7);
    std::vector<std::pair<juce::MidiMessage, int>> seen;
    for (const auto m : buffer)
        seen.push_back ({ m.getMessage(), m.samplePosition });
    ASSERT_EQ (seen.size(), 2u);
    EXPECT_EQ (seen[1].second, 7);
    EXPECT_TRUE (seen[1].first.isNoteOn());
    EXPECT_EQ (seen[1].first.getChannel(), 1);
    EXPECT_EQ (seen[1].first.getNoteNumber(), 64);
    EXPECT_EQ (seen[1].first.getVelocity(), 64);
    EXPECT_TRUE (state.isNoteOn (1, 64));
    EXPECT_TRUE (state.isNoteOn (2, 40));

    juce::MidiBuffer next;
    state.processNextMidiBuffer (next, 0);
    EXPECT_TRUE (next.isEmpty()) << "a key is played once";

    EXPECT_TRUE (state.noteOff (1, 64, 0.0f));
    // The buffer is still empty from the check above, so the one event found in it next is the
    // queued release.
    state.processNextMidiBuffer (next, 0);
    ASSERT_EQ (next.getNumEvents(), 1);
    EXPECT_TRUE ((*next.begin()).getMessage().isNoteOff());
    EXPECT_FALSE (state.isNoteOn (1, 64));
}

TEST (KeyboardState, KeysOutsideTheRangeOrBeyondAFullQueueAreDropped)
{
    KVMidiKeyboardState state;
    struct Case { int channel, note; };
    for (const auto& c : { Case { 0, 60 }, Case { 17, 60 }, Case { 1, -1 }, Case { 1, 128 } })
        EXPECT_FALSE (state.noteOn (c.channel, c.note, 1.0f)) << c.channel << " " << c.note;

    // No block runs during this loop, so the queue fills to exactly its size; i % 128 keeps every
    // note valid, which leaves a full queue as the only ground for a refusal.
    for (int i = 0; i < KVMidiKeyboardState::queueSize; ++i)
        ASSERT_TRUE (state.noteOn (1, i % 128, 1.0f)) << i;
    EXPECT_FALSE (state.noteOn (1, 5, 1.0f));

    juce::MidiBuffer buffer;
    state.processNextMidiBuffer (buffer, 0);
    EXPECT_EQ (buffer.getNumEvents(), KVMidiKeyboardState::queueSize);
    EXPECT_TRUE (state.noteOn (1, 5, 1.0f)) << "a block empties the queue";

    // The key accepted just above is still waiting, so the next block would carry it if a reset
    // cleared only the lit notes.
    state.reset();
    juce::MidiBuffer afterReset;
    state.processNextMidiBuffer (afterReset, 0);
    EXPECT_TRUE (afterReset.isEmpty()) << "preparing drops the keys still queued";
}

// The editor thread only queues keys while this thread runs the blocks. The played list is touched
// by this thread alone and needs no lock.
TEST (KeyboardState, KeysQueuedFromAnotherThreadWhileBlocksRunArriveInOrder)
{
    KVMidiKeyboardState state;
    constexpr int keys = 2000;
    std::atomic<bool> done { false };
    std::thread editor ([&]
    {
        // An even i strikes a note and the odd i after it releases the same one: 14 and 15 both
        // give 60 + 14 % 12 = 62. A full queue refuses the key, which is then tried again until a
        // block has made room, so none is lost or overtaken.
        for (int i = 0; i < keys; ++i)
            while (! (i % 2 == 0 ? state.noteOn (1, 60 + i % 12, 1.0f) : state.noteOff (1, 60 + (i - 1) % 12, 0.0f)))
                std::this_thread::yield();
        // Set only after the last key is queued: once the loop below sees it, a single further
        // block collects all that is left.
        done = true;
    });

    // Host notes on channel 2 in every block; the keys arrive on channel 1.
    std::vector<juce::MidiMessage> played;
    juce::MidiBuffer buffer;
    auto playBlock = [&]
    {
        // Keys are added to what the buffer already holds, so without this the earlier blocks'
        // keys would be counted again.
        buffer.clear();
        buffer.addEvent (juce::MidiMessage::noteOn (2, 30, (juce::uint8) 90), 0);
        buffer.addEvent (juce::MidiMessage::noteOff (2, 30), 1);
        state.processNextMidiBuffer (buffer, 3);
        for (const auto m : buffer)
            if (m.getMessage().getChannel() == 1)
                played.push_back (m.getMessage());
    };
    while (! done)
        playBlock();
    playBlock();   // the keys queued since the block before
    editor.join();

    ASSERT_EQ ((int) played.size(), keys);
    for (int i = 0; i < keys; ++i)
    {
        EXPECT_EQ (played[(size_t) i].isNoteOn(), i % 2 == 0) << i;
        EXPECT_EQ (played[(size_t) i].getNoteNumber(), 60 + (i - i % 2) % 12) << i;
    }
    // Each block strikes and releases the host's note 30, so it must end unlit whatever keys were
    // mixed in.
    EXPECT_FALSE (state.isNoteOnForChannels (0xffff, 30));
}

TEST (KeyboardState, TheProcessorPlaysTheOnScreenKeysInItsNextBlock)
{
    ProcessorFixture fixture;
    auto& recorder = fixture.record();
    fixture.prepare (44100);
    auto& keyboard = fixture.processor->getKeyboardState();

    keyboard.noteOn (1, 62, 100.0f / 127.0f);
    juce::MidiBuffer midi;
    fixture.process (256, midi);
    ASSERT_EQ (recorder.midiCalls.size(), 1u);
    // Status 0x90 is a note-on and 0x80 a note-off, both on channel 1, whose low four bits are 0.
    EXPECT_EQ (recorder.midiCalls[0].event.status, 0x90);
    EXPECT_EQ (recorder.midiCalls[0].event.data1, 62);
    EXPECT_EQ (recorder.midiCalls[0].event.data2, 100);
    EXPECT_TRUE (keyboard.isNoteOn (1, 62));

    keyboard.noteOff (1, 62, 0.0f);
    juce::MidiBuffer next;
    fixture.process (256, next);
    // The recorder still holds the first block's note-on, so the release is its second entry.
    ASSERT_EQ (recorder.midiCalls.size(), 2u);
    EXPECT_EQ (recorder.midiCalls[1].event.status, 0x80);
    EXPECT_FALSE (keyboard.isNoteOn (1, 62));
}

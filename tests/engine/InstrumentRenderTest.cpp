/*
 * Renders short blocks through an instrument with no host attached and checks what comes out:
 * event timing, MIDI output and the lifetime of clocks. The block tests follow one path: fill
 * midiEvents or add clocks, call beginHostBlock, then processAudio, and read the results from the
 * instrument or from the RecordingControlModule hung on its controlModule pointer. The conversion
 * test skips rendering and calls convertMessageToMidi directly. The clock tests subclass KVClock,
 * so that a hit can count itself, drop clocks from the running list or show writes to a deleted
 * object.
 */
#include "engine/KVInstrument.h"
#include "generators/KVClock.h"
#include "support/RecordingControlModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <type_traits>

namespace
{
// Builds a three-byte note-on for MIDI channel 1. The frame is stored unchecked, so a test can
// place events before or after the block on purpose.
KVMidiEvent noteOnAt (int frame, int note = 60)
{
    KVMidiEvent e;
    e.numBytes = 3;
    e.status = 0x90;
    e.data1 = (uint8_t) note;
    e.data2 = 100;
    e.samplePosition = frame;
    e.fromHost = 1;
    return e;
}

struct Rendered
{
    // Both channels start at 1.0 rather than 0.0, so a test can tell a cleared buffer from one
    // that was never written.
    std::vector<float> left, right;
    explicit Rendered (int frames) : left ((size_t) frames, 1.0f), right ((size_t) frames, 1.0f) {}
    float* channels[2] = { nullptr, nullptr };
    // The pointers are taken from the vectors on each call, so they stay valid only while the
    // vectors are not resized.
    float* const* pointers() { channels[0] = left.data(); channels[1] = right.data(); return channels; }
};
} // namespace

// Nine events go in and seven must come out, in order and at their block position.
TEST (InstrumentRender, EventsArriveOnTheirFrameAcrossSliceBorders)
{
    KVInstrument instrument (1, true, 8192, 64, nullptr, nullptr);
    RecordingControlModule module (&instrument);
    instrument.controlModule = &module;

    // 1300 frames are three slices: 512, 512, 276. Events on and around the borders.
    const int positions[] = { 0, 511, 512, 700, 1023, 1024, 1299 };
    for (int p : positions)
        instrument.midiEvents.push_back (noteOnAt (p));
    instrument.midiEvents.push_back (noteOnAt (1300));   // past the block: never handled
    instrument.midiEvents.push_back (noteOnAt (-3));     // before it: never handled

    Rendered out (1300);
    instrument.beginHostBlock();
    instrument.processAudio (out.pointers(), 2, 1300);

    // The count is asserted first, because the loop below indexes midiCalls by the expected
    // positions.
    ASSERT_EQ (module.midiCalls.size(), std::size (positions));
    // Positions count from the start of the block, not of the slice: frame 700 is frame 188 of the
    // second slice (700 - 512), yet 700 is expected.
    for (size_t i = 0; i < std::size (positions); ++i)
        EXPECT_EQ (module.midiCalls[i].blockFrame, positions[i]);

    EXPECT_EQ (module.riffChecks, 3) << "riff and pattern edits are picked up once per slice";
    EXPECT_EQ (module.patternChecks, 3);
    for (float v : out.left)
        ASSERT_EQ (v, 0.0f) << "the slice is cleared before voices are mixed in";
}

TEST (InstrumentRender, MidiOutputKeepsHostTimingAtEveryRate)
{
    // The host frame is the engine frame divided by the factor: 350 / 0.5 = 700, 450 / 1.5 = 300,
    // 500 / 0.25 = 2000. The last one lies past the 1024 rendered frames, so output positions must
    // not be limited to the engine's block length.
    const struct { float factor; int hostFrame; int engineFrame; } cases[] = {
        { 1.0f, 700, 700 }, { 0.5f, 700, 350 }, { 1.5f, 300, 450 }, { 0.25f, 2000, 500 }
    };

    for (const auto& c : cases)
    {
        // A fresh instrument for each factor keeps events and output of one case out of the next.
        KVInstrument instrument (1, true, 8192, 64, nullptr, nullptr);
        RecordingControlModule module (&instrument);
        module.passThroughNotes = true;
        instrument.controlModule = &module;
        instrument.eventPositionFactor = c.factor;
        instrument.midiEvents.push_back (noteOnAt (c.engineFrame, 64));

        Rendered out (1024);
        instrument.beginHostBlock();
        instrument.processAudio (out.pointers(), 2, 1024);

        // Stays -1 when no note-on was sent, which matches none of the expected frames.
        int found = -1;
        for (const auto metadata : instrument.midiOut)
            if (metadata.getMessage().isNoteOn())
                found = metadata.samplePosition;
        EXPECT_EQ (found, c.hostFrame) << "factor " << c.factor;
    }
}

TEST (InstrumentRender, ConvertMessageToMidiFollowsTheNoteFields)
{
    KVInstrument instrument (1, true, 8192, 64, nullptr, nullptr);
    // Zero-based channels, indexed by string. 20 and -5 lie outside the MIDI range on purpose; the
    // result must be limited to channels 1 to 16.
    const int32_t channels[6] = { 0, 1, 2, 20, -5, 5 };

    // An expectStatus of -1 means that no message may be sent. An outVelocity of -1 leaves
    // velocity in force; other values replace it, cut to the low byte and then limited to 127: 300
    // & 0xFF = 44, while 200 becomes 127.
    struct Case { int type; bool report; bool force; int string; int velocity; int outVelocity;
                  bool table; int expectStatus; int expectVelocity; };
    const Case cases[] = {
        { 0, false, false, 0, 100, -1, false, -1, 0 },      // neither reported nor forced: nothing
        { 0, true, false, 0, 100, -1, false, 0x90, 100 },   // no table: channel 1
        { 1, false, true, 1, 100, -1, true, 0x81, 100 },    // note off on the string's channel
        { 3, true, false, 2, 90, -1, true, 0x82, 90 },      // release string: note off
        { 4, true, true, 0, 100, -1, true, -1, 0 },         // release all: nothing
        { 0, true, false, 3, 100, 200, true, 0x9F, 127 },   // channel 21 -> 16; velocity limited
        { 0, true, false, 4, 100, 300, true, 0x90, 44 },    // channel -4 -> 1; low byte of 300
        { 0, true, false, -1, 100, -1, true, 0x90, 100 },   // no string: channel 1, no table read
    };

    for (const auto& c : cases)
    {
        // One instrument serves all cases, so old output has to go before the event count is
        // checked.
        instrument.midiOut.clear();
        instrument.stringChannels = c.table ? channels : nullptr;
        KVCtrlMsg msg;
        msg.type = c.type;
        msg.ext.reportToUi = c.report;
        msg.ext.forceMidiOut = c.force;
        msg.ext.playedString = c.string;
        msg.ext.note = 60;
        msg.ext.pitchShift = 70;   // (60 + 70) & 0x7F = 2
        msg.ext.velocity = c.velocity;
        msg.ext.outVelocity = c.outVelocity;
        instrument.convertMessageToMidi (msg);

        // A case without output ends here, since there is no first event to look at below.
        if (c.expectStatus < 0)
        {
            EXPECT_TRUE (instrument.midiOut.isEmpty()) << "type " << c.type;
            continue;
        }
        ASSERT_EQ (instrument.midiOut.getNumEvents(), 1);
        const auto message = (*instrument.midiOut.begin()).getMessage();
        EXPECT_EQ (message.getRawData()[0], c.expectStatus);
        EXPECT_EQ (message.getRawData()[1], 2);
        EXPECT_EQ (message.getRawData()[2], c.expectVelocity);
    }
}

namespace
{
// Counts its hits and reports itself finished after a given number. The destruction counter lives
// in the test, so it can still be read when the clock is gone.
class CountingClock final : public KVClock
{
public:
    CountingClock (int hitsBeforeFinish, int* destroyed) : remaining (hitsBeforeFinish), destructions (destroyed) {}
    ~CountingClock() override { if (destructions != nullptr) ++*destructions; }
    int hits = 0;

protected:
    // Returning true ends the clock. With a start value of 2 the first hit leaves 1 and goes on,
    // the second leaves 0 and finishes.
    bool onHit() override { ++hits; return --remaining <= 0; }

private:
    int remaining;
    int* destructions;
};
} // namespace

TEST (InstrumentRender, FinishedClocksLeaveTheListAndOnlyAutoDeleteOnesAreDeleted)
{
    KVInstrument instrument (1, true, 8192, 64, nullptr, nullptr);
    RecordingControlModule module (&instrument);
    instrument.controlModule = &module;

    // Declared before the member clock, so it outlives it: that clock's destructor still writes
    // here when the test returns.
    int destroyed = 0;
    double increment = 1.0;
    auto* owned = new CountingClock (2, &destroyed);
    CountingClock member (2, &destroyed);
    // The two calls differ only in the sixth argument, which hands deletion to the instrument. It
    // must be false for the second clock, which lives on the stack.
    owned->turnOn (1.0, 1.0, &increment, 0.0, true, true, false);
    member.turnOn (1.0, 1.0, &increment, 0.0, true, false, false);
    instrument.addClock (owned);
    instrument.addClock (&member);

    Rendered out (16);
    instrument.beginHostBlock();
    instrument.processAudio (out.pointers(), 2, 16);

    EXPECT_TRUE (instrument.clocks.empty());
    // The stack clock is still alive here, so the count of 1 can only come from the one made with
    // new. That pointer must not be used after the render.
    EXPECT_EQ (destroyed, 1) << "the auto-delete clock is deleted, the member only unlinked";
    EXPECT_EQ (member.hits, 2);
    EXPECT_FALSE (member.isOn());
}

TEST (InstrumentRender, ResetStopsClocksAndAlwaysReleasesAll)
{
    KVInstrument instrument (1, true, 8192, 64, nullptr, nullptr);
    RecordingControlModule module (&instrument);
    instrument.controlModule = &module;

    // With no clock running and no block rendered, reset still has to send its release message.
    instrument.reset();
    ASSERT_EQ (module.ctrlTypes.size(), 1u);
    EXPECT_EQ (module.ctrlTypes[0], KVCtrlMsg::ReleaseAll);

    double increment = 0.0;
    // No block is rendered and the clock would need 100 hits to finish, so only reset can have
    // stopped it.
    CountingClock clock (100, nullptr);
    clock.turnOn (1.0, 1.0, &increment, 0.0, false, false, false);
    instrument.addClock (&clock);
    instrument.reset();
    EXPECT_TRUE (instrument.clocks.empty());
    EXPECT_FALSE (clock.isOn());
}

namespace
{
/** A clock whose hit removes clocks from the running list: itself, the one
    after it, or all of them. */
class RemovingClock final : public KVClock
{
public:
    enum Action { removeNext, removeSelf, resetAll };
    RemovingClock (KVInstrument& inst, Action a, int* destroyed) : instrument (inst), action (a), destructions (destroyed) {}
    // Writes through the pointer without a null check, unlike CountingClock, so a counter must be
    // passed.
    ~RemovingClock() override { ++*destructions; }
    // Not owned. While it is null, a removeNext clock does nothing on its hit.
    KVClock* next = nullptr;

protected:
    bool onHit() override
    {
        // The index moves on before the removal; after the removal calls no member of this clock
        // is touched.
        hitIndex += 1.0;
        if (action == removeNext && next != nullptr)
            instrument.removeClock (next);
        else if (action == removeSelf)
            instrument.removeClock (this);
        else if (action == resetAll)
            instrument.reset();
        // Not finished, so a clock that leaves the list does so through the removal and not by
        // ending normally.
        return false;
    }

private:
    KVInstrument& instrument;
    Action action;
    int* destructions;
};
} // namespace

TEST (InstrumentRender, ClocksRemovedFromInsideAHitLeaveTheWalkSafe)
{
    for (auto action : { RemovingClock::removeNext, RemovingClock::removeSelf, RemovingClock::resetAll })
    {
        KVInstrument instrument (1, true, 8192, 64, nullptr, nullptr);
        RecordingControlModule module (&instrument);
        instrument.controlModule = &module;

        int destroyed = 0;
        double increment = 1.0;
        // The third clock has no next, so it stays in the list unless another clock resets the
        // instrument. Each pass thus mixes clocks that go during the walk with ones that may
        // remain.
        auto* first = new RemovingClock (instrument, action, &destroyed);
        auto* second = new RemovingClock (instrument, RemovingClock::removeSelf, &destroyed);
        auto* third = new RemovingClock (instrument, RemovingClock::removeNext, &destroyed);
        first->next = second;
        for (auto* clock : { first, second, third })
        {
            clock->turnOn (1.0, 1.0, &increment, 0.0, true, true, false);
            instrument.addClock (clock);
        }

        Rendered out (8);
        instrument.beginHostBlock();
        instrument.processAudio (out.pointers(), 2, 8);
        // Collects the clocks still in the list after the block, such as the third one. The total
        // then has to be 3: a leak would give less, a double deletion more.
        instrument.reset();
        EXPECT_TRUE (instrument.clocks.empty());
        EXPECT_EQ (destroyed, 3) << "every auto-delete clock deleted exactly once";
    }
}

namespace
{
/** An auto-delete clock whose hit drops itself, by removing itself or through
    a reset. Its storage outlives it, so the test sees whether anything wrote
    to the clock after it was deleted. */
class SelfDroppingClock final : public KVClock
{
public:
    SelfDroppingClock (KVInstrument& inst, bool dropThroughReset) : instrument (inst), throughReset (dropThroughReset) {}

    // Hands out static memory, so the bytes can still be read after the deletion. There is room
    // for one clock at a time.
    static void* operator new (size_t size)
    {
        if (size > sizeof (storage))
            throw std::bad_alloc();
        return &storage;
    }
    // Runs after the destructor, so the image holds the bytes as the destructor left them. Later
    // differences come from writes after the deletion.
    static void operator delete (void* p, size_t size)
    {
        std::memcpy (&deletedImage, p, size);
        deletedSize = size;
        ++deletions;
    }
    // Compares nothing and returns false while no clock has been deleted, so it is only meaningful
    // together with the deletions count. A write that stores the same value goes unseen.
    static bool writtenAfterDelete() { return std::memcmp (&storage, &deletedImage, deletedSize) != 0; }

    static inline std::aligned_storage_t<512, alignof (std::max_align_t)> storage, deletedImage;
    static inline size_t deletedSize = 0;
    static inline int deletions = 0;

protected:
    bool onHit() override
    {
        hitIndex += 1.0;
        if (throughReset)
            instrument.reset();
        else
            instrument.removeClock (this);
        return false;
    }

private:
    KVInstrument& instrument;
    bool throughReset;
};
} // namespace

TEST (InstrumentRender, AnAutoDeleteClockDroppedFromItsOwnHitIsDeletedAfterItsTick)
{
    for (const bool throughReset : { false, true })
    {
        KVInstrument instrument (1, true, 8192, 64, nullptr, nullptr);
        RecordingControlModule module (&instrument);
        instrument.controlModule = &module;

        // The counter is static and would otherwise carry over from the first pass.
        SelfDroppingClock::deletions = 0;
        double increment = 1.0;
        // Uses the class's own operator new, so this clock sits in the static storage.
        auto* clock = new SelfDroppingClock (instrument, throughReset);
        clock->turnOn (1.0, 1.0, &increment, 0.0, true, true, false);
        instrument.addClock (clock);

        Rendered out (4);
        instrument.beginHostBlock();
        instrument.processAudio (out.pointers(), 2, 4);

        EXPECT_TRUE (instrument.clocks.empty()) << "through reset: " << throughReset;
        EXPECT_EQ (SelfDroppingClock::deletions, 1) << "through reset: " << throughReset;
        EXPECT_FALSE (SelfDroppingClock::writtenAfterDelete())
            << "the tick went on with a deleted clock (through reset: " << throughReset << ")";
    }
}

// The side effects a parameter change queues for the engine: wheel and pedal
// noises, the capo's release, the strum toggle's key switch.

#include "plugin/LocalPluginController.h"
#include "plugin/PluginProcessor.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** A controller whose queues the test reads instead of the audio thread. */
class PeekingController final : public KGLocalPluginController
{
public:
    using KGLocalPluginController::KGLocalPluginController;

    // Pops until the queue reports empty, so a call whose result is dropped serves to clear what
    // earlier steps queued.
    std::vector<KVCtrlMsg> takeMessages()
    {
        std::vector<KVCtrlMsg> out;
        KVCtrlMsg msg;
        while (popCtrlMsgToProc (msg))
            out.push_back (msg);
        return out;
    }
    std::vector<KVMidiEvent> takeEvents()
    {
        std::vector<KVMidiEvent> out;
        KVMidiEvent event;
        while (popMidiEventToProc (event))
            out.push_back (event);
        return out;
    }
};

// Swaps the list's controller for the peeking one during a test. The fixture is declared before
// the controller because the controller is constructed from the fixture's processor. The
// destructor puts the original back before either member is destroyed, so the list is never left
// pointing at a dead controller.
struct Rig
{
    Rig() : peek (fixture.processor.get())
    {
        fixture.prepare (44100.0);
        fixture.process (512);   // this thread is the audio thread from here on
        original = list().pluginController;
        list().pluginController = &peek;
    }
    ~Rig() { list().pluginController = original; }

    KNGParameterList& list() { return fixture.processor->getParameterList(); }
    void set (int id, float value) { list().setParameter (id, value); }

    /** The noise groups queued by setting id from `from` to `to`. */
    std::vector<int> noisesFor (int id, float from, float to)
    {
        // Moving to the start value may queue a noise itself, so the queue is emptied before the
        // step that counts. Only resolved note-ons are collected; other messages are dropped.
        set (id, from);
        peek.takeMessages();
        set (id, to);
        std::vector<int> groups;
        for (const auto& msg : peek.takeMessages())
            if (msg.type == KVCtrlMsg::NoteOn && msg.resolved)
                groups.push_back (msg.ext.groupId);
        return groups;
    }

    ProcessorFixture fixture;
    PeekingController peek;
    KGLocalPluginController* original = nullptr;
};
} // namespace

// The direction follows the signed value, not the distance from zero: -0.8 to -0.7 rises and gives
// group 49, just as 0.7 to 0.8 does, while 0.8 to 0.7 falls and gives 48. Steps that stay on one
// side, such as 0.8 to 0.9, queue nothing.
TEST (QueuedSideEffects, WheelsSoundWhenTheyCrossThreeQuarters)
{
    Rig r;
    struct Case { int id; float from, to; std::vector<int> groups; };
    const Case cases[] = {
        { 16, 0.7f, 0.8f, { 49 } },
        { 16, 0.8f, 0.7f, { 48 } },
        { 16, 0.8f, 0.9f, {} },
        { 16, -0.8f, -0.7f, { 49 } },
        { 16, 0.9f, 0.9f, {} },
        { 17, 0.7f, 0.8f, { 49 } },
        { 17, 0.8f, 0.7f, { 48 } },
        { 17, 0.1f, 0.5f, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (r.noisesFor (c.id, c.from, c.to), c.groups) << "id " << c.id << " " << c.from << " -> " << c.to;
}

TEST (QueuedSideEffects, LoadingAStateIsQuiet)
{
    Rig r;
    r.set (16, 0.7f);
    r.peek.takeMessages();
    // The same step from 0.7 to 0.8 queues group 49 when set normally, so the silence here comes
    // from the loading flag.
    r.list().applyPostedChange (16, 0.8f, true);
    EXPECT_TRUE (r.peek.takeMessages().empty());
    EXPECT_FLOAT_EQ (r.list().getParameter (16), 0.8f) << "the value is still stored";
}

TEST (QueuedSideEffects, HoldPedalReleaseSoundsOnce)
{
    Rig r;
    // Parameter 319 switches the pedal noise and has to be on for the first two checks; the last
    // one repeats the 1 to 0 step with it off.
    r.set (319, 1.0f);
    EXPECT_EQ (r.noisesFor (307, 1.0f, 0.0f), std::vector<int> { 19 });
    EXPECT_TRUE (r.noisesFor (307, 0.0f, 0.0f).empty()) << "already off";
    r.set (319, 0.0f);
    EXPECT_TRUE (r.noisesFor (307, 1.0f, 0.0f).empty()) << "pedal noise off";
}

TEST (QueuedSideEffects, CapoReleasesWithTheShortRelease)
{
    Rig r;
    r.set (15, 0.0f);
    r.peek.takeMessages();
    r.set (15, 2.0f);
    const auto messages = r.peek.takeMessages();
    // Read directly, since noisesFor would drop this message: it is neither a note-on nor
    // resolved.
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].type, KVCtrlMsg::ReleaseAllShort);
    EXPECT_FALSE (messages[0].resolved);
}

TEST (QueuedSideEffects, StrumToggleReturnsToSustainUnlessAPlayerRuns)
{
    Rig r;
    r.peek.takeEvents();
    r.set (18, 1.0f);
    const auto events = r.peek.takeEvents();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].status, 0x90);
    EXPECT_EQ (events[0].data1, 24);
    EXPECT_EQ (events[1].status, 0x80);

    // With 409 on, switching 18 must leave the event queue empty. The queue is cleared in between
    // so that events from setting 409 itself are not counted.
    r.set (409, 1.0f);
    r.peek.takeEvents();
    r.set (18, 0.0f);
    EXPECT_TRUE (r.peek.takeEvents().empty()) << "the riff player runs";
}

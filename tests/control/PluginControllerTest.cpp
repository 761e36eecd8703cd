/*
 * Tests the plugin controller from both sides of its queues. On the audio side a test posts
 * control messages, MIDI events or engine commands, calls processProcUpdate() to drain them, and
 * then reads the parameters, the recorder or the fake tab. On the editor side, note reports, flags
 * and host changes pile up until processGuiUpdate() delivers them. The order is therefore post,
 * process, check, and several tests also check that nothing has happened before the process call.
 * ControllerRig ties a processor fixture, a controller and a fake tab together, and the tests
 * build a fresh one so that no queue or parameter carries over.
 */
#include "control/KNGParamIds.h"
#include "params/KVAutomationControl.h"
#include "params/KVParam.h"
#include "support/ProcessorFixture.h"

#include "presets/KVFirstStart.h"
#include "plugin/LocalAppInfo.h"
#include <gtest/gtest.h>
#include <thread>

namespace
{
    /** A second controller on the same processor, with a switchable editor. */
    class TestController final : public KGLocalPluginController
    {
    public:
        // Stopping the inherited timer keeps its callback from running between a test's own calls,
        // which the exact refresh and flag counts below depend on.
        explicit TestController (Kgrt3AudioProcessor* p) : KGLocalPluginController (p) { stopTimer(); }
        // Answers from a plain flag, so a test can open and close the editor without creating a
        // window. It starts closed.
        bool hasEditor() const override { return editorOpen; }
        bool editorOpen = false;
    };

    // Stands in for the tab player: it answers position and marker questions from public fields
    // and keeps a history of what the controller asked for. Markers are searched linearly, so
    // their order in the vector does not matter here.
    class FakeTab final : public KGTabTarget
    {
    public:
        bool hasSong() const override { return songLoaded; }
        int getCurrentMeasure() const override { return measure; }
        int getNumMeasures() const override { return numMeasures; }
        bool measureHasMarker (int m) const override { return std::find (markers.begin(), markers.end(), m) != markers.end(); }
        bool jumpToBeat (int m, int b) override
        {
            // Recorded before the range check, so a rejected request shows up in the history too.
            // An empty list therefore means that the controller asked for no jump.
            jumps.emplace_back (m, b);
            if (m < 0 || m >= numMeasures)
                return false;
            // Moves only on an accepted jump: with 8 measures, 7 is taken, while 8 returns false
            // and leaves the position as it was.
            measure = m;
            return true;
        }
        void setPlaying (bool shouldPlay) override { playing.push_back (shouldPlay); }

        bool songLoaded = true;
        int measure = 0;
        // With one measure only a jump to measure 0 succeeds, so tests that jump further must
        // raise this first.
        int numMeasures = 1;
        std::vector<int> markers;
        std::vector<std::pair<int, int>> jumps;
        // A history rather than a state: switching on and then off leaves two entries.
        std::vector<bool> playing;
    };

    // Keeps each delivered flag in its order of arrival, repeats included, so a test can see both
    // the controller's ordering and whether double raises were merged.
    class RecordingPages final : public KGPageActions
    {
    public:
        void applyGuiFlag (int flag) override { flags.push_back (flag); }
        void refreshWidgets() override { ++refreshes; }
        std::vector<int> flags;
        int refreshes = 0;
    };

    // Replaces drawing with a counter, which turns the question of how often a widget is refreshed
    // into a number.
    class CountingWidget final : public KVAutomationControl
    {
    public:
        CountingWidget (KVParameterList* list, int id) : KVAutomationControl (list, id) {}
        void update() override { ++updates; }
        int updates = 0;
    };

    /** Posts one more message the first time it resolves one. */
    class PostingModule final : public KVControlModule
    {
    public:
        PostingModule (KVInstrument* inst, KVPluginController& c) : KVControlModule (inst), controller (c) {}
        void processMidi (KVMidiEvent&, KVCtrlMsg&) override {}
        void processCtrlMsg (KVCtrlMsg& msg) override
        {
            seen.push_back (msg.ext.note);
            // The message has been added just above, so the size is 1 for the first one only.
            // Without this limit each delivered message would post another, and a drain that also
            // plays new posts would never finish.
            if (seen.size() == 1)
            {
                KVCtrlMsg next;
                next.type = KVCtrlMsg::NoteOff;
                next.ext.note = 99;
                controller.postCtrlMsg (next);
            }
        }
        void checkAndUpdateRiff() override {}
        void checkAndUpdatePattern() override {}
        // Not owned; the controller has to outlive the module.
        KVPluginController& controller;
        std::vector<int> seen;
    };

    // Sets the type alone and leaves the other fields at their defaults. The test on posting while
    // draining relies on this: it expects the default note to arrive as -1.
    KVCtrlMsg message (int type)
    {
        KVCtrlMsg msg;
        msg.type = type;
        return msg;
    }

    // The fixture is declared before the controller because its processor goes into the
    // controller's constructor. The tab is handed over in the constructor body, when all three
    // members exist.
    struct ControllerRig
    {
        ControllerRig() : controller (fixture.processor.get()) { controller.setTabTarget (&tab); }
        ProcessorFixture fixture;
        TestController controller;
        FakeTab tab;
    };
}

TEST (PluginController, UnassignedTypesDoNothing)
{
    ControllerRig rig;
    // The recorder lists the messages that reach the control module, so an empty list shows that
    // the controller passed none of them on.
    auto& recorder = rig.fixture.record();
    auto& params = rig.fixture.processor->getParameterList();
    // A known 0 in both parameters, which the player toggles write, makes any unwanted start
    // visible afterwards.
    params.setParameter (408, 0.0f);
    params.setParameter (409, 0.0f);

    for (int type : { 2, 8, 9, 10, 13, 14, 15, 16, 27, 28, 29, 30, 31 })
        rig.controller.postCtrlMsg (message (type));
    rig.controller.processProcUpdate();

    EXPECT_TRUE (recorder.ctrlTypes.empty());
    EXPECT_FLOAT_EQ (params.getParameter (408), 0.0f);
    EXPECT_FLOAT_EQ (params.getParameter (409), 0.0f);
    EXPECT_TRUE (rig.tab.jumps.empty());
}

TEST (PluginController, NoteMessagesPassTheModuleUnlessResolved)
{
    ControllerRig rig;
    auto& recorder = rig.fixture.record();
    // Each type is posted twice, first unresolved and then resolved, yet is expected once: the
    // resolved copy must go past the module. The flag changes after the first post and before the
    // drain, so the test also depends on the queue holding its own copy of the message.
    for (int type : { 0, 1, 3, 4, 5 })
    {
        auto msg = message (type);
        rig.controller.postCtrlMsg (msg);
        msg.resolved = true;
        rig.controller.postCtrlMsg (msg);
    }
    rig.controller.processProcUpdate();
    EXPECT_EQ (recorder.ctrlTypes, (std::vector<int> { 0, 1, 3, 4, 5 }));
}

TEST (PluginController, PlayerTogglesSetTheirParameters)
{
    // The toggles start real players (which needs a prepared engine) and
    // read back whether their player runs; one player stops the other.
    ControllerRig rig;
    rig.fixture.prepare (44100.0);
    auto& params = rig.fixture.processor->getParameterList();
    // Parameter 408 follows the sequencer and 409 the riff player. Each post needs its own drain
    // here, because the checks look at the state between the steps.
    rig.controller.postCtrlMsg (message (KVCtrlMsg::SequencerOn));
    rig.controller.processProcUpdate();
    EXPECT_FLOAT_EQ (params.getParameter (408), 1.0f);

    // No SequencerOff is sent before this, so the fall of 408 to 0 comes from starting the riff
    // player.
    rig.controller.postCtrlMsg (message (KVCtrlMsg::RiffOn));
    rig.controller.processProcUpdate();
    EXPECT_FLOAT_EQ (params.getParameter (409), 1.0f);
    EXPECT_FLOAT_EQ (params.getParameter (408), 0.0f);

    // The sequencer has already stopped by now, so this also checks that switching off an idle
    // player leaves its parameter at 0.
    rig.controller.postCtrlMsg (message (KVCtrlMsg::SequencerOff));
    rig.controller.postCtrlMsg (message (KVCtrlMsg::RiffOff));
    rig.controller.processProcUpdate();
    EXPECT_FLOAT_EQ (params.getParameter (408), 0.0f);
    EXPECT_FLOAT_EQ (params.getParameter (409), 0.0f);
}

TEST (PluginController, TabNavigation)
{
    // The measure is where the tab stands before the message. A jumpTo of -1 means that no jump
    // may be requested at all, not that a jump to -1 is expected.
    struct Case { const char* name; int type; int measure; int numMeasures; std::vector<int> markers; int jumpTo; };
    // Measures count from 0, so the last of 8 is 7. A marker on the current measure does not
    // count: from 6 with markers 1, 3 and 6 the previous one is 3, and from 6 there is no next
    // one.
    const Case cases[] = {
        { "start", KVCtrlMsg::TabToStart, 3, 8, {}, 0 },
        { "last measure of a one-measure song", KVCtrlMsg::TabLastMeasure, 0, 1, {}, 0 },
        { "last measure", KVCtrlMsg::TabLastMeasure, 2, 8, {}, 7 },
        { "previous measure at the start", KVCtrlMsg::TabPreviousMeasure, 0, 8, {}, -1 },
        { "previous measure", KVCtrlMsg::TabPreviousMeasure, 4, 8, {}, 3 },
        { "next measure at the end", KVCtrlMsg::TabNextMeasure, 7, 8, {}, -1 },
        { "next measure", KVCtrlMsg::TabNextMeasure, 4, 8, {}, 5 },
        { "previous marker", KVCtrlMsg::TabPreviousMarker, 6, 8, { 1, 3, 6 }, 3 },
        { "no previous marker", KVCtrlMsg::TabPreviousMarker, 1, 8, { 1, 3 }, -1 },
        { "next marker", KVCtrlMsg::TabNextMarker, 3, 8, { 1, 3, 6 }, 6 },
        { "no next marker", KVCtrlMsg::TabNextMarker, 6, 8, { 1, 3, 6 }, -1 },
    };
    for (const auto& c : cases)
    {
        // A new rig for each case keeps the jump history and the position of one case out of the
        // next.
        ControllerRig rig;
        rig.tab.measure = c.measure;
        rig.tab.numMeasures = c.numMeasures;
        rig.tab.markers = c.markers;
        rig.controller.postCtrlMsg (message (c.type));
        rig.controller.processProcUpdate();
        if (c.jumpTo < 0)
            EXPECT_TRUE (rig.tab.jumps.empty()) << c.name;
        else
        {
            // Stops the test before the first element is read from an empty history. The second
            // half of the expected pair is the beat, which is 0 for these navigation messages.
            ASSERT_EQ (rig.tab.jumps.size(), 1u) << c.name;
            EXPECT_EQ (rig.tab.jumps[0], std::make_pair (c.jumpTo, 0)) << c.name;
        }
    }
}

TEST (PluginController, TabMessagesNeedASong)
{
    ControllerRig rig;
    rig.tab.songLoaded = false;
    auto jump = message (KVCtrlMsg::TabJump);
    // Gives the jump a real target, so that the missing song and not an unset index accounts for
    // the empty history.
    jump.ext.measureIndex = 0;
    jump.ext.beatIndex = 0;
    // Walks the tab messages by number, so it relies on TabPlayOn to TabLastMeasure being one
    // unbroken run. TabJump is swapped for the prepared message because it needs a position.
    for (int type = KVCtrlMsg::TabPlayOn; type <= KVCtrlMsg::TabLastMeasure; ++type)
        rig.controller.postCtrlMsg (type == KVCtrlMsg::TabJump ? jump : message (type));
    rig.controller.processProcUpdate();
    EXPECT_TRUE (rig.tab.jumps.empty());
    EXPECT_TRUE (rig.tab.playing.empty());

    // The earlier posts were dropped, not kept for later: with a song loaded, the history holds
    // just the one new play request. Four measures put the target, measure 2, in range.
    rig.tab.songLoaded = true;
    rig.tab.numMeasures = 4;
    jump.ext.measureIndex = 2;
    jump.ext.beatIndex = 1;
    rig.controller.postCtrlMsg (message (KVCtrlMsg::TabPlayOn));
    rig.controller.postCtrlMsg (jump);
    rig.controller.processProcUpdate();
    EXPECT_EQ (rig.tab.playing, (std::vector<bool> { true }));
    EXPECT_EQ (rig.tab.jumps[0], std::make_pair (2, 1));
}

TEST (PluginController, APostMadeWhileDrainingIsPlayedInTheSameCall)
{
    ControllerRig rig;
    auto& instrument = rig.fixture.processor->getInstrument();
    // The instrument holds a plain pointer to its module, so the original is kept here to be put
    // back.
    auto* original = instrument.controlModule;
    PostingModule module (&instrument, rig.controller);
    instrument.controlModule = &module;

    rig.controller.postCtrlMsg (message (KVCtrlMsg::NoteOn));
    rig.controller.processProcUpdate();
    // Must happen before the test ends: the local module is destroyed before the rig, and the
    // instrument would be left pointing at it.
    instrument.controlModule = original;

    // The first value is the unset note of the posted message, the second the one posted from
    // inside the drain. Both arrive from a single processProcUpdate() call.
    EXPECT_EQ (module.seen, (std::vector<int> { -1, 99 }));
}

TEST (PluginController, EditorEventsReachTheModuleAtTheEndOfTheBlock)
{
    ControllerRig rig;
    auto& recorder = rig.fixture.record();
    KVMidiEvent event;
    // A note-on for MIDI channel 1, with key 60 and velocity 100.
    event.status = 0x90;
    event.data1 = 60;
    event.data2 = 100;
    rig.controller.postMidiEvent (event);
    EXPECT_TRUE (recorder.midiCalls.empty()) << "nothing is played at post time";
    rig.controller.processProcUpdate();
    ASSERT_EQ (recorder.midiCalls.size(), 1u);
    // The event arrives with position -1 instead of an offset into the block.
    EXPECT_EQ (recorder.midiCalls[0].event.samplePosition, -1);
    EXPECT_EQ (recorder.midiCalls[0].event.data1, 60);
}

TEST (PluginController, FullQueuesDropInsteadOfGrowing)
{
    ControllerRig rig;
    int accepted = 0;
    // Ten posts more than the capacity force refusals, and the return value tells which posts were
    // taken.
    for (int i = 0; i < KVPluginController::queueCapacity + 10; ++i)
        accepted += rig.controller.postCtrlMsg (message (KVCtrlMsg::Nothing)) ? 1 : 0;
    // Both counts are allowed because a ring buffer that keeps one slot free to tell full from
    // empty holds one entry less than its size.
    EXPECT_GE (accepted, KVPluginController::queueCapacity - 1);
    EXPECT_LE (accepted, KVPluginController::queueCapacity);
    rig.controller.processProcUpdate();
    // Draining makes room again, so a full queue is a passing state.
    EXPECT_TRUE (rig.controller.postCtrlMsg (message (KVCtrlMsg::Nothing)));
}

// Four threads post 200 messages each while this thread drains, so 800 must arrive. The result of
// each post is ignored; a lost or refused message shows up as a lower total.
TEST (PluginController, QueuesTakePostsFromSeveralThreads)
{
    ControllerRig rig;
    auto& recorder = rig.fixture.record();
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back ([&rig]
        {
            for (int i = 0; i < 200; ++i)
                rig.controller.postCtrlMsg (message (KVCtrlMsg::NoteOff));
        });
    for (int i = 0; i < 200; ++i)
    {
        rig.controller.processProcUpdate();   // drains while the posters run
        std::this_thread::yield();
    }
    // The threads hold a reference to the rig, so they have to end before it does. The drain after
    // the joins picks up whatever was posted after the last pass of the loop.
    for (auto& th : posters)
        th.join();
    rig.controller.processProcUpdate();
    EXPECT_EQ ((int) recorder.ctrlTypes.size(), 800);
}

TEST (PluginController, EngineCommandsActOnTheAudioThread)
{
    ControllerRig rig;
    auto& module = rig.fixture.processor->getCtrlModule();
    auto& params = rig.fixture.processor->getParameterList();
    // Puts the capo and its window at 0, so that the later position of 3 comes from the command
    // alone.
    params.setParameter (pidCapo, 0.0f);
    params.setParameter (pidCapoLogic, 0.0f);
    module.moveCapoWindow (0);

    KGEngineCommand command;
    command.kind = KGEngineCommand::shiftCapoWindow;
    command.value = 3;
    rig.controller.postEngineCommand (command);
    // The same object is reused before anything is drained, so each post has to store its own
    // copy; otherwise all three commands would carry the last values.
    command.kind = KGEngineCommand::setLearnPending;
    command.value = 42;
    rig.controller.postEngineCommand (command);
    command.kind = KGEngineCommand::setArticulation;
    command.value = artPalmMute;
    rig.controller.postEngineCommand (command);

    EXPECT_EQ (module.play().capoPosition, 0) << "nothing changes before the audio thread runs";
    rig.controller.processProcUpdate();
    EXPECT_EQ (module.play().capoPosition, 3);
    EXPECT_EQ (module.play().learnPendingId, 42);
    EXPECT_EQ (module.play().articulationCode, artPalmMute);

    // The lowest string is normally key 40 (E), and two semitones down gives the expected 38. The
    // command is posted after the parameter is set so that it finds the new value.
    params.setParameter (pidTuningString0, -2.0f);
    command.kind = KGEngineCommand::refreshOpenStrings;
    rig.controller.postEngineCommand (command);
    rig.controller.processProcUpdate();
    EXPECT_EQ (module.getOpenStrings()[0], 38);
    params.setParameter (pidTuningString0, 0.0f);
}

TEST (PluginController, StartAndStopClockCommands)
{
    ControllerRig rig;
    auto& instrument = rig.fixture.processor->getInstrument();
    auto& sequencer = rig.fixture.processor->getCtrlModule().getSequencer();

    KGEngineCommand command;
    command.kind = KGEngineCommand::startClock;
    // A plain pointer to the sequencer inside the module; the command does not own it.
    command.clock = &sequencer;
    command.step = 0.25;
    rig.controller.postEngineCommand (command);
    rig.controller.postEngineCommand (command);   // twice: still one entry
    rig.controller.processProcUpdate();
    EXPECT_TRUE (sequencer.isOn());
    EXPECT_EQ (std::count (instrument.clocks.begin(), instrument.clocks.end(), &sequencer), 1);

    command.kind = KGEngineCommand::stopClock;
    rig.controller.postEngineCommand (command);
    rig.controller.processProcUpdate();
    EXPECT_FALSE (sequencer.isOn());
    // The checks above cover only the switched-off state, so the entry is taken out by hand and
    // the clock list keeps no pointer to the sequencer.
    instrument.removeClock (&sequencer);
}

TEST (PluginController, StrumMessageStartsTheStrummer)
{
    ControllerRig rig;
    auto& recorder = rig.fixture.record();
    auto& instrument = rig.fixture.processor->getInstrument();
    auto& strummer = rig.fixture.processor->getCtrlModule().getStrummer();

    // The StartStrum message carries no timing, so the strum is set before it is posted. The 40 ms
    // become the strummer's step, and 0.004 quarters per ms, which is 240 quarters a minute,
    // becomes its multiplier.
    KGPendingStrum strum;
    strum.strumTimeMs = 40;
    strum.quartersPerMs = 0.004;
    rig.controller.setPendingStrum (strum);
    rig.controller.postCtrlMsg (message (KVCtrlMsg::StartStrum));
    rig.controller.processProcUpdate();

    // The module sees a short release of all notes in place of the start message itself.
    EXPECT_EQ (recorder.ctrlTypes, (std::vector<int> { KVCtrlMsg::ReleaseAllShort }));
    EXPECT_TRUE (strummer.isOn());
    EXPECT_DOUBLE_EQ (strummer.step, 40.0);
    EXPECT_DOUBLE_EQ (strummer.multiplier, 0.004);
    EXPECT_EQ (std::count (instrument.clocks.begin(), instrument.clocks.end(), &strummer), 1);
    instrument.removeClock (&strummer);
}

TEST (PluginController, ReportsKeepTheSoundingNotes)
{
    ControllerRig rig;
    auto note = [] (int type, int string, int fret, int shift)
    {
        KVCtrlMsg msg;
        msg.type = type;
        msg.ext.playedString = string;
        msg.ext.playedFret = fret;
        msg.ext.pitchShift = shift;
        return msg;
    };
    // The same note twice and one other make three entries: duplicates are kept. Type 0 adds a
    // note and type 1 removes one, and a removal that matches nothing changes nothing.
    rig.controller.notifyUiNoteUpdate (note (0, 1, 3, 0));
    rig.controller.notifyUiNoteUpdate (note (0, 1, 3, 0));
    rig.controller.notifyUiNoteUpdate (note (0, 2, 5, 0));
    rig.controller.notifyUiNoteUpdate (note (1, 4, 4, 0));   // not listed
    rig.controller.processGuiUpdate();
    EXPECT_EQ (rig.controller.getSoundingNotes().size(), 3u);

    rig.controller.notifyUiNoteUpdate (note (1, 1, 3, 0));
    rig.controller.processGuiUpdate();
    ASSERT_EQ (rig.controller.getSoundingNotes().size(), 1u) << "one note-off removes both";
    EXPECT_EQ (rig.controller.getSoundingNotes().front().playedString, 2);

    // Type 4 clears the list whatever it holds, so string and fret can stay at -1.
    rig.controller.notifyUiNoteUpdate (note (4, -1, -1, 0));
    rig.controller.processGuiUpdate();
    EXPECT_TRUE (rig.controller.getSoundingNotes().empty());
}

TEST (PluginController, FlagsNeedAnEditorAndActInTheirOrder)
{
    ControllerRig rig;
    RecordingPages pages;
    rig.controller.setPageActions (&pages);

    rig.controller.raiseGuiFlag (kgFlagTempo);
    EXPECT_FALSE (rig.controller.isGuiFlagRaised (kgFlagTempo)) << "no editor: nothing is raised";
    rig.controller.editorOpen = true;
    rig.controller.processGuiUpdate();
    EXPECT_TRUE (pages.flags.empty()) << "opening the editor later does not replay it";
    // The widgets are refreshed on a tick with an open editor even when no flag is waiting.
    EXPECT_EQ (pages.refreshes, 1);

    // Raised out of order and with 16 twice. The delivery order 0, 14, 16, 2, 20, 13 is neither
    // numeric nor the order of raising, and 16 comes through once.
    for (int flag : { 13, 2, 14, 0, 20, 16, 16 })
        rig.controller.raiseGuiFlag (flag);
    rig.controller.processGuiUpdate();
    EXPECT_EQ (pages.flags, (std::vector<int> { 0, 14, 16, 2, 20, 13 }));
    for (int flag = 0; flag < KVPluginController::numGuiFlags; ++flag)
        EXPECT_FALSE (rig.controller.isGuiFlagRaised (flag));

    // Nothing is expected of these two beyond returning: -1 lies below the flags checked above,
    // and 25 above each one raised here.
    rig.controller.raiseGuiFlag (-1);
    rig.controller.raiseGuiFlag (25);
}

TEST (PluginController, WidgetsFollowHostChangesAtTheTickWhileTheEditorIsOpen)
{
    ControllerRig rig;
    auto& params = rig.fixture.processor->getParameterList();
    CountingWidget knob (&params, 2);
    auto* host = params.getParam (2)->hostParameter;
    ASSERT_NE (host, nullptr);

    rig.controller.editorOpen = true;
    // Takes a normalised value from 0 to 1 and tells the parameter's listeners, as a change coming
    // from the host would.
    host->setValueNotifyingHost (0.75f);
    EXPECT_EQ (knob.updates, 0) << "the host's thread never touches a widget";
    rig.controller.processGuiUpdate();
    EXPECT_EQ (knob.updates, 1);
    rig.controller.processGuiUpdate();
    EXPECT_EQ (knob.updates, 1) << "one change, one refresh";

    // Two changes between ticks merge into one refresh, so the count goes from 1 to 2 and not to
    // 3.
    host->setValueNotifyingHost (0.25f);
    host->setValueNotifyingHost (0.5f);
    rig.controller.processGuiUpdate();
    EXPECT_EQ (knob.updates, 2);
}

TEST (PluginController, PickStrokeAndScrollRules)
{
    // For the same 29 ms the second argument lengthens the stroke from 42 to 104. The time does
    // not grow in proportion: 200 gives 120, where scaling up 42 would give about 290.
    EXPECT_EQ (KGLocalPluginController::pickStrokeMs (29, 0), 42);
    EXPECT_EQ (KGLocalPluginController::pickStrokeMs (29, 1), 104);
    EXPECT_EQ (KGLocalPluginController::pickStrokeMs (200, 0), 120);

    // The usual target lies half the second argument before the first: 580 - 300 = 280 and 400 -
    // 300 = 100. Near the start the target is 0, both for 200 - 300 = -100 and for 320 - 300 = 20.
    // A result of -1 means that no scrolling is needed.
    EXPECT_EQ (KGLocalPluginController::scrollTargetFor (580, 600, 0, 1000), 280);
    EXPECT_EQ (KGLocalPluginController::scrollTargetFor (580, 600, 0, 900), 540);
    EXPECT_EQ (KGLocalPluginController::scrollTargetFor (400, 600, 380, 2000), 100);
    EXPECT_EQ (KGLocalPluginController::scrollTargetFor (320, 600, 300, 2000), 0);
    EXPECT_EQ (KGLocalPluginController::scrollTargetFor (200, 600, 180, 2000), 0);
    EXPECT_EQ (KGLocalPluginController::scrollTargetFor (400, 600, 0, 2000), -1);
}

TEST (PluginController, TabMessagesWithoutASongInTheTabPlayerAreDropped)
{
    // No default song: first start would install one, so put an unreadable
    // file in its place (first start never replaces a user's file).
    KVFirstStart::install();
    const juce::File welcome (LocalAppInfo::getInstance().getTabPath() + "/Welcome.gpx");
    ASSERT_TRUE (welcome.replaceWithText ("not a tab"));

    ControllerRig rig;
    // Deleted only after the rig is built, since a missing file would be installed anew during
    // construction. Removing it keeps the unreadable file from later tests.
    welcome.deleteFile();
    rig.controller.setTabTarget (nullptr);   // the instance's own tab player
    // Checks the premise: with a song loaded, the result below would say nothing about dropping.
    ASSERT_FALSE (rig.fixture.processor->getCtrlModule().getTabPlayer().hasSong());
    auto& params = rig.fixture.processor->getParameterList();
    params.setParameter (410, 0.0f);
    for (int type = KVCtrlMsg::TabPlayOn; type <= KVCtrlMsg::TabLastMeasure; ++type)
        rig.controller.postCtrlMsg (message (type));
    rig.controller.processProcUpdate();
    EXPECT_FLOAT_EQ (params.getParameter (410), 0.0f);
}

// The MIDI-controller learning window: the source titles, the row it opens
// on, what assign, learn and clear do to the controller map, and that the
// map reaches the running engine through its queue.

#include "params/KVAutomationControl.h"
#include "params/KVParam.h"
#include "params/LocalParameters.h"
#include "support/ProcessorFixture.h"
#include "ui/foundation/KVAutomationContentV1.h"

#include <gtest/gtest.h>

namespace
{
/** A bound widget as the window sees it. */
struct Probe : KVAutomationControl
{
    Probe (KVParameterList* list, int id) : KVAutomationControl (list, id) {}
    void update() override {}
};

constexpr int volumeId = 0, panId = 3;
} // namespace

TEST (MidiLearnWindow, SourceTitlesByRow)
{
    const auto& t = KVAutomationContentV1::controllerTexts_;
    ASSERT_EQ (t.size(), 132);
    const struct { int row; const char* title; } rows[] = {
        { 0, "Note On Velocity" }, { 1, "Note Off Velocity" }, { 2, "Aftertouch" }, { 3, "Bender" },
        { 4, "0 - Bank Select" }, { 5, "1 - Mod Wheel" }, { 7, "3" }, { 10, "6 - Data Entry(unavailable)" },
        { 47, "43 - Expression" }, { 68, "64 - Hold Pedal" }, { 70, "66 - Sustenudo" }, { 83, "79 - Sound Control" },
        { 96, "92 - Tremelo Level" }, { 102, "98(unavailable)" }, { 103, "98/99 - NRPN(unavailable)" },
        { 104, "100(unavailable)" }, { 105, "100/101 - RPN(unavailable)" }, { 106, "102" }, { 131, "127 - Polyphonic" },
    };
    for (const auto& r : rows)
        EXPECT_EQ (t[r.row], r.title) << r.row;
}

TEST (MidiLearnWindow, AssignLearnAndClearEditTheControllerMap)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    auto& map = list.midiControllerMap;
    ASSERT_TRUE (list.getParam (volumeId)->automatable);
    map.fill (-1);
    Probe volume (&list, volumeId), pan (&list, panId);

    // Opened on the last row that holds the parameter; clear frees the first.
    map[5] = volumeId;
    map[9] = volumeId;
    {
        KVAutomationContentV1 window (volume);
        EXPECT_EQ (window.getTable().getNumSelectedRows(), 1);
        EXPECT_TRUE (window.getTable().isRowSelected (9));
        EXPECT_EQ (window.cellText (5, 2), list.getParam (volumeId)->shortName);
        EXPECT_EQ (window.cellText (6, 2), "");
        EXPECT_EQ (window.cellText (5, 1), "1 - Mod Wheel");
        window.apply (&window.getClearButton());
    }
    EXPECT_EQ (map[5], -1);
    EXPECT_EQ (map[9], volumeId);

    // Assigning a row that drives another parameter takes it over.
    map[20] = panId;
    {
        KVAutomationContentV1 window (volume);
        window.getTable().selectRow (20);
        window.apply (&window.getAssignButton());
    }
    EXPECT_EQ (map[20], volumeId);
    EXPECT_EQ (map[9], -1) << "the parameter's first assignment moved";

    // Assign without a selected row only clears.
    {
        KVAutomationContentV1 window (volume);
        window.getTable().deselectAllRows();
        window.apply (&window.getAssignButton());
    }
    EXPECT_EQ (std::count (map.begin(), map.end(), volumeId), 0);

    // One learn request at a time: the later widget's.
    map[30] = volumeId;
    {
        KVAutomationContentV1 a (volume);
        a.apply (&a.getLearnButton());
        EXPECT_EQ (list.learnPendingId, volumeId);
        KVAutomationContentV1 b (pan);
        b.apply (&b.getLearnButton());
    }
    EXPECT_EQ (list.learnPendingId, panId);
    EXPECT_EQ (map[30], -1) << "learning clears the parameter's own assignment first";

    // Reopened, the window shows what the map holds.
    map[40] = panId;
    KVAutomationContentV1 again (pan);
    EXPECT_TRUE (again.getTable().isRowSelected (40));
    EXPECT_EQ (again.cellText (40, 2), list.getParam (panId)->shortName);
}

TEST (MidiLearnWindow, ChangesReachARunningEngineThroughItsQueue)
{
    ProcessorFixture fixture;
    fixture.prepare (44100.0, 256);
    fixture.process (256);
    auto& list = fixture.processor->getParameterList();
    list.midiControllerMap.fill (-1);
    Probe volume (&list, volumeId);
    {
        KVAutomationContentV1 window (volume);
        window.getTable().selectRow (12);
        window.apply (&window.getAssignButton());
    }
    fixture.process (256);
    EXPECT_EQ (list.midiControllerMap[12], volumeId);

    {
        KVAutomationContentV1 window (volume);
        window.apply (&window.getLearnButton());
    }
    fixture.process (256);
    EXPECT_EQ (list.learnPendingId, volumeId);
    EXPECT_EQ (list.midiControllerMap[12], -1);

    // The next controller binds to the parameter.
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 64), 0);
    fixture.process (256, midi);
    EXPECT_EQ (list.midiControllerMap[74 + 4], volumeId);
    EXPECT_EQ (list.learnPendingId, -1);
    EXPECT_FLOAT_EQ (list.getParameter (volumeId), 0.6f) << "the move that binds changes nothing";

    // Its later moves drive the parameter ("M-Mic 1 Vol", 0..2).
    juce::MidiBuffer move;
    move.addEvent (juce::MidiMessage::controllerEvent (1, 74, 127), 100);
    fixture.process (256, move);
    EXPECT_FLOAT_EQ (list.getParameter (volumeId), 2.0f);
}

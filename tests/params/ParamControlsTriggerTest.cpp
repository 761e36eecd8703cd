// A value changed on the audio thread flags the widgets bound to it without
// waiting for the threads that change the same value at the same time (the
// editor, the host): a trigger that finds the widget list taken never spins
// behind a thread preempted inside it, and the widgets still refresh.

#include "params/MultiParamControl.h"
#include "params/MultiParametersAutomationControl.h"
#include "params/ParamControls.h"
#include "ParamTestSupport.h"

#include "support/AudioThreadSleeps.h"
#include "support/ThreadFreezer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
class CountingPanel : public MultiParametersAutomationControl
{
public:
    CountingPanel() : MultiParametersAutomationControl (nullptr, 10, 20) {}
    void update() override { ++updates; }
    int updates = 0;
};

/** Triggers from the audio thread while another thread that triggers the
    same controls is frozen wherever it stands, inside their lock or not:
    the costliest trigger in milliseconds of CPU. */
template <typename Trigger>
double costliestTriggerBesideAFrozenThread (Trigger&& trigger)
{
    ThreadFreezer freezer;
    std::atomic<bool> running { true };
    std::thread host ([&] {
        while (running.load())
            trigger();
    });
    AudioThreadSleeps triggers;
    int froze = 0;
    for (int round = 0; round < 100; ++round)
    {
        if (! freezer.freeze (host.native_handle()))
            continue;
        ++froze;
        for (int i = 0; i < 10; ++i)
            triggers.measure (trigger);
        freezer.letGo();
    }
    running = false;
    host.join();
    EXPECT_GT (froze, 0) << "the other thread could not be frozen";
    if (AudioThreadSleeps::countsTheProductsSleeps)
        EXPECT_EQ (triggers.sleptBlocks, 0) << triggers.describe();
    return triggers.maxCpuMs;
}
} // namespace

TEST (WidgetTriggers, ATriggerNeverWaitsForAThreadStoppedWithTheWidgetListAndTheWidgetsStillRefresh)
{
    ParamControls controls;
    CountingWidget source (nullptr, 0), shown (nullptr, 0);
    controls.addControl (&source);
    controls.addControl (&shown);

    const double costliest = costliestTriggerBesideAFrozenThread ([&] { controls.triggerUpdate (&source, 0); });
    EXPECT_LT (costliest, 1.0) << "a trigger spun behind the frozen thread";

    controls.checkUpdate();
    EXPECT_GE (shown.updates, 1) << "the widget that did not make the change refreshes";
    const int before = shown.updates;
    controls.checkUpdate();
    EXPECT_EQ (shown.updates, before) << "a check with nothing new refreshes nothing";
}

TEST (WidgetTriggers, APanelOverARunOfParametersIsTriggeredTheSameWay)
{
    MultiParamControl controls;
    CountingPanel panel;
    controls.addControl (&panel);

    const double costliest = costliestTriggerBesideAFrozenThread ([&] { controls.triggerUpdate (nullptr, 15); });
    EXPECT_LT (costliest, 1.0) << "a trigger spun behind the frozen thread";

    controls.checkUpdate();
    EXPECT_GE (panel.updates, 1);
}

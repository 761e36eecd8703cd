// Widgets bound to parameters: who is flagged by a change, and how often the
// timer lets them refresh.

#include "params/MultiParamControl.h"
#include "params/MultiParametersAutomationControl.h"
#include "params/ParamControls.h"
#include "ParamTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class CountingPanel : public MultiParametersAutomationControl
{
public:
    CountingPanel (KVParameterList* list, int first, int last) : MultiParametersAutomationControl (list, first, last) {}
    void update() override { ++updates; }
    int updates = 0;
};

// Flagging only marks a widget; its update() runs in the next tick, so the tests must tick before
// they read a count.
struct BindingTest : ::testing::Test
{
    KNGParameterList list { nullptr, nullptr, nullptr };

    void tick() { list.refreshFlaggedWidgets(); }
};
} // namespace

TEST_F (BindingTest, TheChangingWidgetIsNotFlaggedItsNeighbourIs)
{
    CountingWidget knob (&list, 2), label (&list, 2), other (&list, 3);
    // The widget on parameter 3 is kept in another parameter's set, so only two count here.
    EXPECT_EQ (list.params[2]->paramControls->size(), 2);

    list.setParameter (2, 1.2f);
    list.flagWidgets (2, &knob);
    tick();
    EXPECT_EQ (knob.updates, 0);
    EXPECT_EQ (label.updates, 1);
    EXPECT_EQ (other.updates, 0);
}

// Both flags fall into one refresh, and that refresh clears them, so the second tick adds nothing.
TEST_F (BindingTest, TwoChangesBetweenTicksRefreshOnce)
{
    CountingWidget label (&list, 5);
    list.flagWidgets (5, nullptr);
    list.flagWidgets (5, nullptr);
    tick();
    tick();
    EXPECT_EQ (label.updates, 1);
}

TEST_F (BindingTest, RegistrationIsUniquePerParameterAndEndsWithTheWidget)
{
    auto* controls = list.params[8]->paramControls.get();
    {
        CountingWidget knob (&list, 8);
        // The constructor has already registered the knob, so adding it again must leave the size
        // at 1. Leaving the scope destroys the knob, which takes it out of the set.
        controls->addControl (&knob);
        EXPECT_EQ (controls->size(), 1);
    }
    EXPECT_EQ (controls->size(), 0);

    CountingWidget unbound (nullptr, 8);
    EXPECT_EQ (unbound.param, nullptr);
    EXPECT_EQ (controls->size(), 0);
}

// Both ends of a range belong to it: id 120 reaches 115 to 130 and 120 to 120, but not 121 to 130.
TEST_F (BindingTest, RunWatchersAreFlaggedByIdsInsideTheirRange)
{
    CountingPanel eqPage (&list, 115, 130), single (&list, 120, 120), upper (&list, 121, 130);
    EXPECT_EQ (list.multiParamControl->size(), 3);

    list.flagWidgets (120, nullptr);
    tick();
    EXPECT_EQ (eqPage.updates, 1);
    EXPECT_EQ (single.updates, 1);
    EXPECT_EQ (upper.updates, 0);

    list.flagWidgets (125, &upper);   // the source itself is skipped
    tick();
    EXPECT_EQ (eqPage.updates, 2);
    EXPECT_EQ (upper.updates, 0);
}

TEST_F (BindingTest, RemovingARunWatcherKeepsTheOthersRanges)
{
    // This panel registers first, so its removal takes out the entry ahead of panelB's. Id 5 lies
    // in the removed range and 25 in panelB's, which must still be reached.
    auto panelA = std::make_unique<CountingPanel> (&list, 0, 10);
    CountingPanel panelB (&list, 20, 30);
    panelA.reset();
    EXPECT_EQ (list.multiParamControl->size(), 1);

    list.flagWidgets (5, nullptr);
    list.flagWidgets (25, nullptr);
    tick();
    EXPECT_EQ (panelB.updates, 1);
}

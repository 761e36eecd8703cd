// The riff page asks and warns through the product's own white alert box,
// never a stock one, and closing a question never counts as a yes.

#include "generators/KVRiffer.h"
#include "params/LocalParameters.h"
#include "support/ProcessorFixture.h"
#include "ui/KitTestSupport.h"
#include "ui/foundation/KVAlertWindow.h"
#include "ui/pages/riff/KVRiffPanelV3.h"

#include <gtest/gtest.h>

#include <functional>

// One loop puts three triggers through the same steps: open the box, check its kind, press its
// close button, check that nothing modal is left. Only the first trigger is given hear, so the
// totals at the end speak for that one alone.
TEST (RiffQuestions, EveryQuestionAndWarningOpensTheWhiteAlertBox)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "alert boxes need a display (the test script starts Xvfb)";
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    auto& riffer = *list.riffer;
    riffer.editedRiff->clear();
    riffer.riffInital (true);
    KVRiffPanelV3 page (riffer, fixture.processor.get(), &list, nullptr, nullptr);

    int answers = 0, yeses = 0;
    auto hear = [&] (bool yes) { ++answers; yeses += yes ? 1 : 0; };
    struct Case
    {
        const char* what;
        std::function<void()> ask;
        bool question;
    };
    // A combo box sends no change for an id that is already selected, so the second entry picks
    // another one: quantize 2 gives (2 + 1) % 7 + 1 = 4, and quantize 6 wraps to 1.
    const Case cases[] = {
        { "unsaved changes", [&] { page.confirmDiscard (hear); }, true },
        { "note durations",
          [&] { page.getQuantizeBox().setSelectedId ((riffer.quantize + 1) % 7 + 1, juce::sendNotificationSync); }, true },
        { "a failed file", [&] { page.reportFailure ("Warning", "The file could not be read."); }, false },
    };
    for (const auto& c : cases)
    {
        c.ask();
        kittest::runMessages (30);
        auto* box = dynamic_cast<KVAlertWindow*> (juce::Component::getCurrentlyModalComponent());
        // The cast gives null both when nothing is modal and when the modal component is of
        // another class, so a stock box fails here, before box is used.
        ASSERT_NE (box, nullptr) << c.what;
        EXPECT_EQ (box->cancelButton().isVisible(), c.question) << c.what;
        // triggerClick only posts the click; messages have to run before the box can close and
        // answer.
        box->closeButton().triggerClick();
        kittest::runMessages (30);
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << c.what;
    }
    EXPECT_EQ (answers, 1);
    EXPECT_EQ (yeses, 0) << "closing the box never proceeds";
}

TEST (RiffQuestions, TheUnsavedRiffQuestionAsksInItsOwnWordsWithYesAndNo)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "alert boxes need a display (the test script starts Xvfb)";
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    auto& riffer = *list.riffer;
    KVRiffPanelV3 page (riffer, fixture.processor.get(), &list, nullptr, nullptr);

    // Yes goes on; No and closing the box keep the riff.
    const std::pair<const char*, bool> answersWanted[] = { { "Yes", true }, { "No", false } };
    for (const auto& [button, proceeds] : answersWanted)
    {
        int answers = 0;
        // Starting from the opposite of the wanted answer makes a callback that never runs fail
        // this check as well as the count.
        bool heard = ! proceeds;
        page.confirmDiscard ([&] (bool yes) { ++answers; heard = yes; });
        kittest::runMessages (30);
        auto* box = dynamic_cast<KVAlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getName(), juce::String());
        EXPECT_FALSE (box->showsIcon());
        EXPECT_EQ (box->okButton().getButtonText(), "Yes");
        EXPECT_EQ (box->cancelButton().getButtonText(), "No");
        (juce::String (button) == "Yes" ? box->okButton() : box->cancelButton()).triggerClick();
        // The callback writes to locals of this round by reference, so it has to run before the
        // round ends.
        kittest::runMessages (30);
        EXPECT_EQ (answers, 1) << button;
        EXPECT_EQ (heard, proceeds) << button;
    }
}

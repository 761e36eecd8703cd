/*
 * Sets the instrument folder to the one already stored and checks that a modal KVAlertWindow
 * without a cancel button comes up, goes away on OK and leaves the stored folder as it was.
 */
#include "plugin/LocalAppInfo.h"
#include "presets/KVProperty.h"
#include "support/ProcessorFixture.h"
#include "ui/foundation/KVAlertWindow.h"

#include <gtest/gtest.h>

TEST (InstrumentFolderMessage, ChoosingTheSameFolderSaysSoInTheProductsOwnBoxWithoutWaiting)
{
    // An unset or empty DISPLAY means there is no X server to open the box on, so the test skips
    // instead of failing.
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0)
        GTEST_SKIP() << "needs a display";
    ProcessorFixture fixture;
    const auto app = juce::String (LocalAppInfo::getInstance().getAppName());
    const auto folder = KVProperty::readKey ("inst", app, "InstDir").toString();

    fixture.processor->setInstDir (folder);   // returns at once: the box is not modal-blocking
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    auto* box = dynamic_cast<KVAlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (box, nullptr);
    EXPECT_FALSE (box->cancelButton().isVisible()) << "a message, not a question";
    box->okButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ (KVProperty::readKey ("inst", app, "InstDir").toString(), folder);
}

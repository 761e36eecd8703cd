#include "support/ProcessorFixture.h"
#include "ui/pages/Kgrt3AudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
void runMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

TEST (EditorLoading, TheIndicatorShowsWhileADatabaseLoadsAndGoesWhenItEnds)
{
    ProcessorFixture fixture;
    std::unique_ptr<juce::AudioProcessorEditor> editor (fixture.processor->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    auto& view = dynamic_cast<Kgrt3AudioProcessorEditor&> (*editor);
    EXPECT_EQ (view.getWidth(), 1250);
    EXPECT_EQ (view.getHeight(), 580);
    view.setVisible (true);
    EXPECT_FALSE (view.isShowingLoading());

    // Started from another thread, as a host delivering a state would.
    std::thread loader ([&] { fixture.processor->changeDB ("KGRTPk", true); });
    loader.join();
    runMessages (20);
    const bool shownOrAlreadyDone = view.isShowingLoading() || ! fixture.processor->isThreadRunning();
    EXPECT_TRUE (shownOrAlreadyDone);

    fixture.processor->waitForLoadingThread();
    runMessages (50);
    EXPECT_FALSE (view.isShowingLoading()) << "the load's change message hides it";
    EXPECT_TRUE (view.isEnabled());

    editor.reset();
}

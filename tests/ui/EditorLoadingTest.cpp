/*
 * Tests an open editor while other threads are at work: first a database load, then a playing
 * host. The test body runs on the message thread, so messages posted to the editor are handled
 * only while runMessages is running. The load's end is therefore checked after both a wait for its
 * thread and a run of messages, and the controller's view of the editor after a tick.
 */
#include "support/ProcessorFixture.h"
#include "ui/pages/editor/Kgrt3AudioProcessorEditor.h"

#include <gtest/gtest.h>
#include <atomic>
#include <thread>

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
    // A short load may end within the 20 ms just run, with the indicator already gone again, so
    // either outcome is accepted.
    const bool shownOrAlreadyDone = view.isShowingLoading() || ! fixture.processor->isThreadRunning();
    EXPECT_TRUE (shownOrAlreadyDone);

    fixture.processor->waitForLoadingThread();
    runMessages (50);
    EXPECT_FALSE (view.isShowingLoading()) << "the load's change message hides it";
    EXPECT_TRUE (view.isEnabled());

    editor.reset();
}

TEST (EditorLoading, OpeningAndClosingTheEditorWhilePlayingReachesEveryThreadSafely)
{
    // The host plays on its own thread while the editor comes and goes and
    // the controller's timer ticks on the message thread; the audio thread
    // flags widgets only while the controller has seen an editor.
    ProcessorFixture fixture;
    fixture.prepare (44100.0, 256);
    auto& controller = fixture.processor->getPluginController();
    std::atomic<bool> stop { false };
    std::thread audio ([&]
    {
        // Notes run from 48 to 71 and start over, controller values from 0 to 127: block 30 sends
        // note 54 and value 30.
        for (int block = 0; ! stop; ++block)
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block % 24, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, block % 128), 10);
            fixture.process (256, midi);
        }
    });

    for (int round = 0; round < 4; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (fixture.processor->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        controller.timerCallback();
        EXPECT_TRUE (controller.hasEditor());
        fixture.processor->setParameterFromGUI (2, (float) round, nullptr);
        runMessages (10);
        controller.timerCallback();
        editor.reset();
        controller.timerCallback();
        EXPECT_FALSE (controller.hasEditor());
    }
    stop = true;
    // The thread uses the fixture and the stop flag by reference, so it has to end before they go
    // out of scope.
    audio.join();
}

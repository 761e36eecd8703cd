// A parameter moved on the audio thread (a learned controller) reaches the
// host's listeners without the audio thread waiting for the host's or the
// editor's threads: the framework tells listeners under a lock of the
// parameter's that those threads hold while they tell theirs.

#include "support/AudioThreadSleeps.h"
#include "support/ListeningRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
constexpr int idEqQ1 = 91;
constexpr int learnedController = 21;
constexpr int controllerRow = 4 + learnedController;   // the rows of controllers follow velocity, pressure and the wheel

/** A host's listener: it takes a while over each change it is told of on
    its own thread, and keeps the last value it was told. */
struct SlowHostListener : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float value) override
    {
        last = value;
        ++told;
        if (std::this_thread::get_id() == hostThread.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    void parameterGestureChanged (int, bool) override {}
    std::atomic<float> last { -1.0f };
    std::atomic<int> told { 0 };
    std::atomic<std::thread::id> hostThread {};
};

juce::AudioProcessorParameter* hostParameter (Kgrt3AudioProcessor& processor, int id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == juce::String (id))
                return ranged;
    return nullptr;
}
} // namespace

TEST (HostNotification, AControllerMovedOnTheAudioThreadNeverWaitsForTheHostsThreads)
{
    ListeningRig rig (44100.0, true, 256, false);
    auto& processor = rig.processor();
    processor.getParameterList().setControllerRow (controllerRow, idEqQ1);
    rig.prepare();
    auto* parameter = hostParameter (processor, idEqQ1);
    ASSERT_NE (parameter, nullptr);
    SlowHostListener listener;
    parameter->addListener (&listener);

    // The host's own thread tells its listeners of the parameter over and
    // over, as a host echoing the values it receives does.
    std::atomic<bool> hostRuns { true };
    std::thread host ([&] {
        listener.hostThread = std::this_thread::get_id();
        while (hostRuns.load())
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
    });

    AudioThreadSleeps sleeps;
    juce::AudioBuffer<float> buffer (2, rig.block);
    int lastValue = 0;
    for (int i = 0; i < 200; ++i)
    {
        lastValue = 10 + (i % 100);
        rig.pending.addEvent (juce::MidiMessage::controllerEvent (1, learnedController, lastValue), 0);
        buffer.clear();
        sleeps.measure ([&] { rig.processBlockInto (buffer); });
    }
    hostRuns = false;
    host.join();
    if (AudioThreadSleeps::countsTheProductsSleeps)
        EXPECT_EQ (sleeps.sleptBlocks, 0) << sleeps.describe();

    // The value is the host's at once; its listeners are told from the
    // message thread (the timer's work, done here).
    const float expected = parameter->getValue();
    EXPECT_NEAR (expected, lastValue / 127.0f, 0.02f);
    listener.last = -1.0f;
    processor.getParameterList().tellHostNow();
    EXPECT_FLOAT_EQ (listener.last.load(), expected) << "the host's listeners are told the last value";
    parameter->removeListener (&listener);
}

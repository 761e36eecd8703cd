// A parameter moved on the audio thread (a learned controller) reaches the
// host's listeners without the audio thread waiting for the host's or the
// editor's threads: the framework tells listeners under a lock of the
// parameter's that those threads hold while they tell theirs. The host hears
// the last value from the message thread, and its echo of a value it was
// told before the last never replaces the last.

#include "support/AudioThreadSleeps.h"
#include "support/ListeningRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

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

namespace
{
constexpr int idMainPan = 3, panController = 10;   // the controller bound to the pan from the start

/** A host's listener of the processor, as a host registers one: the last
    normalised value it was told of each parameter. */
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (index == watched)
            last = value;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    int watched = -1;
    std::atomic<float> last { -1.0f };
};

/** Each channel's level (dB) over 0.5 s of a held chord. */
std::pair<double, double> channelLevels (ListeningRig& rig)
{
    juce::AudioBuffer<float> buffer (2, rig.block);
    double left = 0.0, right = 0.0;
    for (int done = 0; done < (int) (0.5 * rig.rate); done += rig.block)
    {
        buffer.clear();
        rig.processBlockInto (buffer);
        for (int i = 0; i < rig.block; ++i)
        {
            left += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
            right += (double) buffer.getSample (1, i) * buffer.getSample (1, i);
        }
    }
    return { 10.0 * std::log10 (left + 1.0e-20), 10.0 * std::log10 (right + 1.0e-20) };
}
} // namespace

// A learned controller moves the pan on the audio thread; a host that
// listens to the processor, as hosts do, hears the last value from the
// message thread within a few runs of the message loop (the processor's own
// timer tells it: nothing else does).
TEST (HostNotification, TheHostHearsTheAudioThreadsLastValueFromTheMessageLoop)
{
    ListeningRig rig (44100.0, false, 256);
    auto& processor = rig.processor();
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (hostParameter (processor, idMainPan));
    ASSERT_NE (parameter, nullptr);
    HostListener host;
    host.watched = parameter->getParameterIndex();
    static_cast<juce::AudioProcessor&> (processor).addListener (&host);

    int lastStep = 0;
    std::thread audio ([&] {
        juce::AudioBuffer<float> buffer (2, rig.block);
        for (int i = 0; i < 40; ++i)
        {
            lastStep = 20 + 2 * i;
            rig.pending.addEvent (juce::MidiMessage::controllerEvent (1, panController, lastStep), 0);
            buffer.clear();
            rig.processBlockInto (buffer);
        }
    });
    audio.join();
    const float expected = parameter->getValue();
    EXPECT_NEAR (parameter->convertFrom0to1 (expected), -100.0f + 200.0f * (float) lastStep / 127.0f, 0.01f);

    int runs = 0;
    while (host.last.load() != expected && runs < 25)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        ++runs;
    }
    static_cast<juce::AudioProcessor&> (processor).removeListener (&host);
    EXPECT_EQ (host.last.load(), expected) << "the host heard " << host.last.load() << " after " << runs << " runs of the message loop";
}

// A host sends back what it was told, with its next block. The timer read a
// controller's step just before the audio thread applied the next one, and
// the host's echo of it arrives after that next step: the echo is not taken
// for the host's own change, and the last step is shown and played. A value
// the host then sends of its own is applied, even one it was told before.
TEST (HostNotification, AHostsEchoOfAnOlderToldValueNeverReplacesTheLastStep)
{
    ListeningRig rig (44100.0, false, 256);
    auto& processor = rig.processor();
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (hostParameter (processor, idMainPan));
    ASSERT_NE (parameter, nullptr);
    auto& list = processor.getParameterList();

    // The host: told values wait for its next block, where it sets them as
    // it sets its automation, before the block (itself told nothing of its
    // own sets).
    struct EchoingHost : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float value) override
        {
            if (! setting)
                queued.push_back (value);
        }
        void parameterGestureChanged (int, bool) override {}
        void sendWithBlock (juce::AudioProcessorParameter& p)
        {
            setting = true;
            for (float v : queued)
                if (p.getValue() != v)
                    p.setValueNotifyingHost (v);
            setting = false;
            queued.clear();
        }
        std::vector<float> queued;
        bool setting = false;
    } host;
    parameter->addListener (&host);

    juce::AudioBuffer<float> buffer (2, rig.block);
    auto block = [&] (int controllerValue) {
        host.sendWithBlock (*parameter);
        if (controllerValue >= 0)
            rig.pending.addEvent (juce::MidiMessage::controllerEvent (1, panController, controllerValue), 0);
        buffer.clear();
        rig.processBlockInto (buffer);
    };
    rig.noteOn ({ 52, 59, 64 });
    block (20);                                   // the step before the last
    host.sendWithBlock (*parameter);              // the next block begins...
    list.tellHostNow();                           // ...the timer reads the step before the last...
    ASSERT_EQ (host.queued.size(), 1u);
    const float toldBefore = host.queued.back();
    rig.pending.addEvent (juce::MidiMessage::controllerEvent (1, panController, 110), 0);
    buffer.clear();
    rig.processBlockInto (buffer);                // ...and the block applies the last step
    for (int i = 0; i < 8; ++i)                   // the echo comes with the next block; the timer goes on
    {
        block (-1);
        list.tellHostNow();
    }
    const float lastStep = -100.0f + 200.0f * 110.0f / 127.0f;
    EXPECT_NEAR (list.getParameter (idMainPan), lastStep, 0.01f) << "the instance holds the last step";
    EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), lastStep, 0.01f) << "the host shows the last step";

    // Played: as an instance panned straight to the last step plays.
    const auto heard = channelLevels (rig);
    ListeningRig reference (44100.0, false, 256);
    reference.fromEditor (idMainPan, lastStep);
    reference.render (0.1);
    reference.noteOn ({ 52, 59, 64 });
    for (int i = 0; i < 11; ++i)
        reference.render (reference.block / reference.rate);
    const auto expected = channelLevels (reference);
    EXPECT_NEAR (heard.first - heard.second, expected.first - expected.second, 0.5) << "left minus right, dB";

    // The host's own value, equal to the step it was told before, is applied.
    parameter->setValueNotifyingHost (toldBefore);
    rig.render (0.05);
    EXPECT_NEAR (list.getParameter (idMainPan), parameter->convertFrom0to1 (toldBefore), 0.01f) << "a value the host sends of its own is applied";
    parameter->removeListener (&host);
}

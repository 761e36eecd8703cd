// What one change of the reverb's response holds the editor's message thread
// for: a wheel notch on the reverb page's size knob, on the Large Hall with
// both shelves on, with the host's audio stopped (the reverb has not taken the
// change, so the picture's response is sized and shelved from the response as
// read). Each notch goes the other way from the one before, so that every
// notch is a change. The time is the message thread's CPU time from the notch
// until the waterfall shows the notch's response (the thread is otherwise idle
// in its message loop meanwhile); a 60 Hz frame is 16.7 ms.
// ReverbPageCopyOnMessageThread is the same change as the page once drew it:
// the response copied, sized and shelved, and the waterfall drawn, all on the
// message thread.

#include "BenchClock.h"
#include "fx/KVFxModuleV1.h"
#include "params/LocalParameters.h"
#include "plugin/PluginProcessor.h"
#include "shared/KVBuildWorker.h"
#include "ui/pages/fx/IRSpectrumUI.h"
#include "ui/pages/fx/KVFXPanelV1.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{
/** A processor prepared as a host prepares it, playing the Large Hall with
    both shelves on, and its effects page showing the reverb. */
struct ReverbPageBenchRig
{
    ReverbPageBenchRig()
    {
        processor.enableAllBuses();
        processor.waitForLoadingThread();
        processor.setRateAndBufferSizeDetails (44100.0, 512);
        processor.prepareToPlay (44100.0, 512);
        for (auto [id, value] : { std::pair<int, float> { 198, 3.0f }, { 196, 1.0f }, { 197, 1.0f }, { 201, 6.0f }, { 202, -6.0f } })
            processor.setParameterFromGUI (id, value, nullptr);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        for (int block = 0; block < 3; ++block)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
        if (auto* worker = processor.getParameterList().buildWorker)
            worker->waitUntilIdle();
        panel = std::make_unique<KVFXPanelV1> (&processor, &processor.getParameterList(), &processor.getFxModule(),
                                               juce::Image (juce::Image::ARGB, 1248, 288, true));
        panel->setBounds (0, 0, 1248, 288);
        panel->showUnit (KVFXUnitPage::reverbUnit);
        waitForPicture();
    }

    /** Runs the message loop until the page draws the response its controls give. */
    void waitForPicture()
    {
        while (panel->getReverbPage().isDrawingPending())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    Kgrt3AudioProcessor processor;
    std::unique_ptr<KVFXPanelV1> panel;
};

juce::MouseEvent wheelEventOn (juce::Component& c, juce::Time when)
{
    const juce::Point<float> centre { 27.0f, 29.0f };
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, {},
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, when, centre,
                             when, 0, false);
}
} // namespace

static void ReverbPageSizeNotchOnLargeHall (benchmark::State& state)
{
    ReverbPageBenchRig rig;
    auto& page = rig.panel->getReverbPage();
    auto& knob = page.getSizeKnob();
    auto when = juce::Time::getCurrentTime();
    float up = 1.0f;
    double changeCallMs = 0.0, untilDrawnMs = 0.0, idleCpuMs = 0.0;
    for (auto _ : state)
    {
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = up;
        up = -up;
        when = when + juce::RelativeTime::milliseconds (10);   // a notch per event time
        const double cpuBefore = cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID);
        const auto wallBefore = std::chrono::steady_clock::now();
        knob.mouseWheelMove (wheelEventOn (knob, when), wheel);
        changeCallMs += std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - wallBefore).count();
        rig.waitForPicture();
        const double cpuMs = 1.0e-3 * (cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID) - cpuBefore);
        const double wallMs = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - wallBefore).count();
        state.SetIterationTime (1.0e-3 * cpuMs);
        untilDrawnMs += wallMs;

        // The same wait with no change: what the message loop costs by itself
        // (the editor's timers, the polling) over that time.
        state.PauseTiming();
        const double idleBefore = cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID);
        juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) wallMs + 1);
        idleCpuMs += 1.0e-3 * (cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID) - idleBefore);
        state.ResumeTiming();
    }
    const auto n = (double) state.iterations();
    state.counters["notch_call_ms"] = changeCallMs / n;     // the notch's own handling, wall time
    state.counters["until_drawn_ms"] = untilDrawnMs / n;   // from the notch to the new waterfall, wall time
    state.counters["idle_loop_cpu_ms"] = idleCpuMs / n;    // the message loop alone over as long
}
BENCHMARK (ReverbPageSizeNotchOnLargeHall)->UseManualTime()->Iterations (20)->Unit (benchmark::kMillisecond);

static void ReverbPageCopyOnMessageThread (benchmark::State& state)
{
    ReverbPageBenchRig rig;
    auto& reverb = rig.processor.getFxModule().reverb;
    auto& list = rig.processor.getParameterList();
    KVReverbV1::ResponseShape shape;
    shape.type = (int) list.getParameter (198);
    shape.bassOn = shape.trebleOn = true;
    shape.bassGain = list.getParameter (201);
    shape.trebleGain = list.getParameter (202);
    IRSpectrumUI view;
    view.setBounds (0, 0, 479, 180);
    int size = 122;
    for (auto _ : state)
    {
        size = size == 122 ? 78 : 122;   // never the size the reverb plays: every change is shaped
        shape.roomSize = size;
        const double cpuBefore = cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID);
        float rate = 44100.0f;
        const auto response = reverb.copyResponse (shape, rate);
        view.updateIRData (response, rate);
        view.updatePaths();
        state.SetIterationTime (1.0e-6 * (cpuMicroseconds (CLOCK_THREAD_CPUTIME_ID) - cpuBefore));
    }
}
BENCHMARK (ReverbPageCopyOnMessageThread)->UseManualTime()->Iterations (20)->Unit (benchmark::kMillisecond);

// Changes that reach a running instance from threads other than the audio
// thread (a host's state load, automation, the editor): every reader sees the
// value at once; the engine takes the side effects in order, none lost, even
// while no block is processed.

#include "amp/graph/KVGuitarAmpModule.h"
#include "control/LocalCtrlModule.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
constexpr int capoId = 15;
constexpr int masterTuneId = 413;

/** Runs f on a thread of its own, as a host's state or automation thread would. */
template <typename F>
void onOtherThread (F&& f)
{
    std::thread thread (std::forward<F> (f));
    thread.join();
}

/** The processor's state with some parameters and the hand position changed. */
juce::MemoryBlock stateWith (Kgrt3AudioProcessor& processor, std::initializer_list<std::pair<const char*, juce::String>> values,
                             const char* articulation = nullptr, int position = -1)
{
    auto xml = processor.getParameterList().saveState();
    for (auto* child : xml->getChildIterator())
    {
        const auto tag = child->getTagName();
        for (const auto& v : values)
            if (tag == "Parameter" && child->getStringAttribute ("Name") == v.first)
                child->setAttribute ("Value", v.second);
        if (articulation != nullptr && tag == "Articulation")
            child->setAttribute ("Value", articulation);
        if (position >= 0 && tag == "Position")
            child->setAttribute ("Value", position);
    }
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

juce::String savedValue (Kgrt3AudioProcessor& processor, const juce::String& tag, const juce::String& name = {})
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    if (xml == nullptr)
        return "<no state>";
    for (auto* child : xml->getChildIterator())
        if (child->getTagName() == tag && (name.isEmpty() || child->getStringAttribute ("Name") == name))
            return child->getStringAttribute ("Value");
    return "<missing>";
}
} // namespace

TEST (OffThreadChanges, ALoadedStateIsSavedBackBeforeAnyBlock)
{
    ProcessorFixture fixture;
    fixture.prepare (48000);
    auto& processor = *fixture.processor;
    const auto state = stateWith (processor, { { "Master Tune", "432" }, { "M-Capo", "3" } }, "PM", 5);

    onOtherThread ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });

    // Nothing has been processed since: the state reads back as loaded.
    EXPECT_EQ (savedValue (processor, "Parameter", "Master Tune"), "432");
    EXPECT_EQ (savedValue (processor, "Parameter", "M-Capo"), "3");
    EXPECT_EQ (savedValue (processor, "Articulation"), "PM");
    EXPECT_EQ (savedValue (processor, "Position"), "5");
    EXPECT_FLOAT_EQ (processor.getParameterList().getParameter (masterTuneId), 432.0f);

    // The engine takes it with the next block (blocks are skipped while a database loads).
    processor.waitForLoadingThread();
    fixture.process (64);
    EXPECT_EQ (processor.getInstrument().masterTune, 432);
    EXPECT_EQ (processor.getCtrlModule().play().capoPosition, 5);
    EXPECT_EQ (savedValue (processor, "Position"), "5");
}

TEST (OffThreadChanges, ManyLoadsWithoutABlockEndOnTheLastOne)
{
    ProcessorFixture fixture;
    fixture.prepare (48000);
    auto& processor = *fixture.processor;
    std::vector<juce::MemoryBlock> states;
    for (int k = 0; k < 12; ++k)
        states.push_back (stateWith (processor, { { "Master Tune", juce::String (430 + k) }, { "M-Capo", juce::String (k % 5) } }));

    onOtherThread ([&]
    {
        for (const auto& state : states)
            processor.setStateInformation (state.getData(), (int) state.getSize());
    });
    EXPECT_EQ (savedValue (processor, "Parameter", "Master Tune"), "441");

    processor.waitForLoadingThread();
    fixture.process (64);
    EXPECT_EQ (processor.getInstrument().masterTune, 441) << "an older queued value overwrote the newest";
    EXPECT_FLOAT_EQ (processor.getParameterList().getParameter (masterTuneId), 441.0f);
    EXPECT_FLOAT_EQ (processor.getParameterList().getParameter (capoId), 1.0f);
    EXPECT_EQ (processor.getCtrlModule().play().capoPosition, 1) << "the capo window follows the last capo";
}

TEST (OffThreadChanges, EffectsRunInOrderWhileBypassedAndAcrossReactivation)
{
    struct Case { const char* name; bool bypassed; };
    for (const auto& c : { Case { "bypassed block", true }, Case { "prepareToPlay again", false } })
    {
        ProcessorFixture fixture;
        fixture.prepare (48000);
        fixture.process (64);
        auto& processor = *fixture.processor;
        auto& list = processor.getParameterList();

        // The capo moves the hand window by its own steps: 0 -> 2 -> 5 moves it by 5.
        onOtherThread ([&]
        {
            list.setParameter (capoId, 2.0f);
            list.setParameter (capoId, 5.0f);
            list.setParameter (masterTuneId, 445.0f);
        });
        EXPECT_FLOAT_EQ (list.getParameter (masterTuneId), 445.0f) << c.name;

        if (c.bypassed)
        {
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            processor.processBlockBypassed (buffer, midi);
        }
        else
        {
            onOtherThread ([&] { fixture.prepare (44100); });
        }
        EXPECT_EQ (processor.getInstrument().masterTune, 445) << c.name;
        EXPECT_EQ (processor.getCtrlModule().play().capoPosition, 5) << c.name;
    }
}

TEST (OffThreadChanges, RackAndVoiceCountChangesReachTheEngineWithTheNextBlock)
{
    constexpr int thresholdId = 65, ampTypeId = 206, maxVoicesId = 414;
    ProcessorFixture fixture;
    fixture.prepare (48000);
    fixture.process (64);
    auto& processor = *fixture.processor;
    auto& list = processor.getParameterList();
    auto& compressor = processor.getFxModule().compressor;
    auto& instrument = processor.getInstrument();
    ASSERT_NE (list.ampRack, nullptr);

    const float threshold = compressor.getThreshold() == -30.0f ? -25.0f : -30.0f;
    const int ampType = list.ampRack->getAmpType() == 3 ? 2 : 3;
    const int voices = instrument.maxVoices == 64 ? 48 : 64;
    const int oldAmpType = list.ampRack->getAmpType(), oldVoices = instrument.maxVoices;
    const float oldThreshold = compressor.getThreshold();

    // The host's or the editor's thread: the values read back at once, the
    // engine keeps rendering with what it had (the audio thread may be in a block).
    onOtherThread ([&]
    {
        list.setParameter (thresholdId, -12.0f);
        list.setParameter (ampTypeId, (float) ampType);
        list.setParameter (maxVoicesId, (float) voices);
        list.setParameter (thresholdId, threshold);
    });
    EXPECT_FLOAT_EQ (list.getParameter (thresholdId), threshold);
    EXPECT_EQ ((int) list.getParameter (ampTypeId), ampType);
    EXPECT_EQ ((int) list.getParameter (maxVoicesId), voices);
    EXPECT_FLOAT_EQ (compressor.getThreshold(), oldThreshold);
    EXPECT_EQ (list.ampRack->getAmpType(), oldAmpType);
    EXPECT_EQ (instrument.maxVoices, oldVoices);

    fixture.process (64);
    EXPECT_FLOAT_EQ (compressor.getThreshold(), threshold) << "the newest value is the last applied";
    EXPECT_EQ (instrument.maxVoices, voices);
    EXPECT_EQ (instrument.audioModule.getVoiceCount(), voices);

    // The head is chosen with the next block; the rack switches to it once
    // the build worker has made what it needs.
    auto& rack = *list.ampRack;
    EXPECT_TRUE (rack.getAmpType() == ampType || rack.getWaitingHead() == ampType);
    for (int block = 0; block < 600 && rack.getAmpType() != ampType; ++block)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
        fixture.process (64);
    }
    EXPECT_EQ (rack.getAmpType(), ampType);
    EXPECT_TRUE (rack.getHeads().getNode (ampType)->isReadyToPlay());
}

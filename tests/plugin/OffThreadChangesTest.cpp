// Changes that reach a running instance from threads other than the audio
// thread (a host's state load, automation, the editor): every reader sees the
// value at once; the engine takes the side effects in order, none lost, even
// while no block is processed.

#include "control/LocalCtrlModule.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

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

// A user changing the racks or the voice count while notes sound: whatever
// the change must build (filters, responses, voices) is built elsewhere, and
// the blocks that follow neither allocate nor free. Every allocation and free
// of this test executable is counted while the test's thread renders.

#include "amp/graph/KVGuitarAmpModule.h"
#include "support/CountingAllocator.h"
#include "support/GeneratedLibrary.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace
{
constexpr int blockFrames = 256;
constexpr int blocksAfterChange = 6;

/** The parameters whose side effects reach the amplifier rack, the effects
    rack or the voice pool, from the list's own idea of what acts on the engine. */
std::vector<int> rackAndVoiceIds()
{
    std::vector<int> ids;
    for (int id = 0; id < KNGParameterList::numParameters; ++id)
    {
        const bool racks = (id >= 60 && id < 298) || (id >= 426 && id < 463);
        const bool voices = id == 8 || id == 9 || id == 307 || id == 414;   // doubling, its width, hold pedal, voice count
        if ((racks || voices) && KNGParameterList::changesEngine (id))
            ids.push_back (id);
    }
    return ids;
}

/** A value of the parameter other than its current one. */
float otherValue (const KNGParameterList& list, int id)
{
    const auto* param = list.getParam (id);
    const float now = list.getParameter (id);
    if (param->kind == KVParamKind::Bool)
        return now > 0.5f ? 0.0f : 1.0f;
    const float top = param->maxValue.load();
    if (id == 414)   // the voice count: a size the pool has not had yet
        return now == 96.0f ? 80.0f : 96.0f;
    return now != top ? top : param->minValue;
}

/** A processor playing the generated library with held notes, rendered on
    this thread (the audio thread) from buffers made once. */
struct PlayingProcessor
{
    PlayingProcessor()
    {
        juce::String error;
        installed = installGeneratedLibrary (error);
        EXPECT_TRUE (installed) << error;
        fixture = std::make_unique<ProcessorFixture>();
        fixture->prepare (48000.0, blockFrames);
        midi.ensureSize (4096);
        for (int note : { 40, 47, 52, 55, 59, 64 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        render();
        settle();
    }

    KNGParameterList& list() { return fixture->processor->getParameterList(); }

    void render()
    {
        buffer.clear();
        fixture->processor->processBlock (buffer, midi);
        midi.clear();
    }

    /** Lets background work (response engines, builds) finish between blocks. */
    void settle()
    {
        for (int i = 0; i < 12; ++i)
        {
            render();
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    /** Allocations and frees of the blocks after a change. */
    std::pair<long, long> countBlocks (const std::function<void()>& changeOnThisThread)
    {
        const CountAllocations counting;
        if (changeOnThisThread)
            changeOnThisThread();
        for (int i = 0; i < blocksAfterChange; ++i)
        {
            render();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return { allocations.load(), frees.load() };
    }

    bool installed = false;
    std::unique_ptr<ProcessorFixture> fixture;
    juce::AudioBuffer<float> buffer { 2, blockFrames };
    juce::MidiBuffer midi;
};

void expectNoAllocation (const char* how, int id, float value, std::pair<long, long> counts)
{
    EXPECT_EQ (counts.first, 0) << how << ": id " << id << " to " << value << " allocated " << counts.first << " times";
    EXPECT_EQ (counts.second, 0) << how << ": id " << id << " to " << value << " freed " << counts.second << " times";
}
} // namespace

TEST (EngineChangeAllocation, TheCounterSeesBothKindsOfAllocation)
{
    const CountAllocations counting;
    {
        std::vector<float> grown (1000, 1.0f);
        juce::HeapBlock<float> block (1000);
    }
    // Under a sanitizer only operator new and delete are counted.
    const long expected = KGRT_COUNT_C_ALLOCATIONS ? 2 : 1;
    EXPECT_EQ (allocations.load(), expected);
    EXPECT_EQ (frees.load(), expected);
}

/** Every rack and voice parameter changed in turn, the blocks after each counted. */
void expectEveryChangeAllocationFree (bool automation)
{
    PlayingProcessor p;
    ASSERT_TRUE (p.installed);
    auto& list = p.list();

    for (int id : rackAndVoiceIds())
    {
        const float value = otherValue (list, id);
        auto* host = list.getParam (id)->hostParameter;
        std::function<void()> change = [&]
        {
            // The host's adaptor where the host sees the parameter, else the list as the engine sets it.
            if (host != nullptr)
                host->setValue (host->convertTo0to1 (value));
            else
                list.setParameter (id, value);
        };
        if (! automation)
        {
            // The editor's or the host's own thread: the value waits for the audio thread.
            std::thread editor ([&] { list.setParameter (id, value); });
            editor.join();
            change = nullptr;
        }
        expectNoAllocation (automation ? "automation" : "another thread", id, value, p.countBlocks (change));
        p.settle();
    }
}

TEST (EngineChangeAllocation, ChangesFromAnotherThreadLeaveTheBlocksAllocationFree)
{
    expectEveryChangeAllocationFree (false);
}

TEST (EngineChangeAllocation, AutomationOnTheAudioThreadLeavesTheBlocksAllocationFree)
{
    expectEveryChangeAllocationFree (true);
}

// The chord mode and the detected chord moved while chords ring, as the host's
// automation and the detect keys move them: the strummer and the pattern
// sequencer follow on the audio thread without allocating.
TEST (EngineChangeAllocation, TheChordModeAndTheDetectedChordMoveTheStrummerWithoutAllocating)
{
    PlayingProcessor p;
    ASSERT_TRUE (p.installed);
    auto& list = p.list();
    const std::pair<int, float> changes[] = {
        { 28, 1.0f },     // detect mode
        { 351, 9.0f },    // the detected chord's root, type and position
        { 376, 1.0f }, { 401, 1.0f },
        { 28, 0.0f },     // back to the chord slots
        { 404, 5.0f },    // another slot
    };
    for (const auto& [id, value] : changes)
    {
        std::function<void()> change = [&list, id = id, value = value]
        {
            const KVParameterList::AudioThreadScope audioThread;
            list.setParameter (id, value);
        };
        expectNoAllocation ("on the audio thread", id, value, p.countBlocks (change));
        p.settle();
    }
}

// A guitarist choosing each head on the editor while chords ring: the rack
// plays on until the build worker has made what the head needs (its limiters'
// tables), then switches, and no block allocates or frees.
TEST (EngineChangeAllocation, EachHeadChosenLiveSwitchesOnceReadyWithoutAllocating)
{
    constexpr int ampTypeId = 206;
    PlayingProcessor p;
    ASSERT_TRUE (p.installed);
    auto& list = p.list();
    auto& rack = *list.ampRack;
    for (int head : { 1, 2, 3, 4, 0 })   // the default patch plays the first
    {
        SCOPED_TRACE (head);
        std::thread editor ([&] { list.setParameter (ampTypeId, (float) head); });
        editor.join();
        bool readyAtSwitch = false;
        long allocated = 0, freed = 0;
        {
            const CountAllocations counting;
            // 150 blocks are 0.8 s of audio: a switch within them did not
            // wait out the rack's bounded second.
            for (int block = 0; block < 150 && rack.getAmpType() != head; ++block)
            {
                p.render();
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
            readyAtSwitch = rack.getHeads().getNode (head)->isReadyToPlay();
            for (int i = 0; i < blocksAfterChange; ++i)
                p.render();
            allocated = allocations.load();
            freed = frees.load();
        }
        EXPECT_EQ (rack.getAmpType(), head);
        EXPECT_TRUE (readyAtSwitch);
        EXPECT_EQ (allocated, 0);
        EXPECT_EQ (freed, 0);
        p.settle();
    }
}

TEST (EngineChangeAllocation, AStateLoadLeavesTheBlocksAllocationFree)
{
    PlayingProcessor p;
    ASSERT_TRUE (p.installed);
    auto& list = p.list();

    // A state whose EQ bands and reverb differ from the running ones.
    for (int id : { 73, 75, 76, 77, 116, 124, 195, 198, 199, 200 })
        list.setParameter (id, otherValue (list, id));
    juce::MemoryBlock state;
    p.fixture->processor->getStateInformation (state);
    for (int id : { 75, 76, 198, 199 })
        list.setParameter (id, otherValue (list, id));
    p.settle();

    std::thread host ([&] { p.fixture->processor->setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();
    p.fixture->processor->waitForLoadingThread();
    const auto counts = p.countBlocks ({});
    EXPECT_EQ (counts.first, 0) << "a state load allocated " << counts.first << " times";
    EXPECT_EQ (counts.second, 0) << "a state load freed " << counts.second << " times";
}

TEST (EngineChangeAllocation, ASmallerVoiceCountLimitsNotesAtOnceAndKeepsTheVoices)
{
    PlayingProcessor p;
    ASSERT_TRUE (p.installed);
    auto& instrument = p.fixture->processor->getInstrument();
    const int built = instrument.audioModule.getBuiltVoiceCount();

    p.list().setParameter (414, 32.0f);   // this thread renders: the change applies here
    EXPECT_EQ (instrument.audioModule.getVoiceCount(), 32);
    EXPECT_EQ (instrument.audioModule.getBuiltVoiceCount(), built) << "voices were deleted";

    for (int note = 30; note < 90; ++note)
        p.midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    p.render();
    EXPECT_GT (instrument.activeVoiceCount, 0);
    EXPECT_LE (instrument.activeVoiceCount, 32);

    // Back to the full count: the voices kept are used again, none built.
    p.list().setParameter (414, 128.0f);
    EXPECT_EQ (instrument.audioModule.getVoiceCount(), 128);
    EXPECT_EQ (instrument.audioModule.getBuiltVoiceCount(), built);
}

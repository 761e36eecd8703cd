// A head chosen while the host's audio runs never holds its audio thread:
// from the change until the new head has taken over, and for half a second
// after, no block sleeps (waits for a lock, a semaphore or I/O) or builds
// the head itself, however the head is chosen (from the editor, by the
// host's automation on the audio thread, or with a session restored into the
// running instance) and whether the double head's triode tables are in the
// cache or not. The rack plays the old head until the new one is ready, and
// the new one is heard once it has taken over.

#include "amp/heads/KVGuitarAmpModels.h"
#include "support/AudioThreadSleeps.h"
#include "support/ListeningRig.h"
#include "support/SavedSession.h"
#include "support/TriodeTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

namespace
{
constexpr int idAmpEnabled = 205, idAmpType = 206;
constexpr int lead800 = 3, doubleHead = 5, tweed = 0;

enum class ChosenBy { editor, controllerOnAudioThread, restore };
constexpr int learnedController = 20;   // a MIDI controller the user taught the amplifier choice
constexpr int controllerRow = 4 + learnedController;   // the rows of controllers follow velocity, pressure and the wheel

struct HeadChoiceCase
{
    const char* name;
    int from, to;
    ChosenBy by;
    bool warmTables;
    int block;
};

const HeadChoiceCase headChoices[] {
    { "double head from the editor, tables in the cache, 512", lead800, doubleHead, ChosenBy::editor, true, 512 },
    { "double head by a controller, tables in the cache, 128", lead800, doubleHead, ChosenBy::controllerOnAudioThread, true, 128 },
    { "double head restored, tables in the cache, 256", lead800, doubleHead, ChosenBy::restore, true, 256 },
    { "double head from the editor, no tables, 256", lead800, doubleHead, ChosenBy::editor, false, 256 },
    { "double head by a controller, no tables, 512", lead800, doubleHead, ChosenBy::controllerOnAudioThread, false, 512 },
    { "double head restored, no tables, 128", lead800, doubleHead, ChosenBy::restore, false, 128 },
    { "57 Tweed by a controller, 128", doubleHead, tweed, ChosenBy::controllerOnAudioThread, true, 128 },
};

/** Blocks as a sound card asks for them, each measured on this thread (the
    host's audio thread); the output's mono sum is kept. */
class PacedHost
{
public:
    explicit PacedHost (ListeningRig& r) : rig (r), buffer (2, r.block) {}

    /** One block when it is due; before it, what the host does on its audio thread. */
    template <typename BeforeBlock>
    void block (BeforeBlock&& beforeBlock)
    {
        std::this_thread::sleep_until (due);
        due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (
            std::chrono::duration<double> (rig.block / rig.rate));
        buffer.clear();
        beforeBlock();
        // The callback lock too, which a host's wrapper takes around the block.
        sleeps.measure ([this] {
            const juce::ScopedLock callback (rig.processor().getCallbackLock());
            rig.processor().processBlock (buffer, rig.pending);
        });
        rig.pending.clear();
        peak = std::max ({ peak, buffer.getMagnitude (0, 0, rig.block), buffer.getMagnitude (1, 0, rig.block) });
    }

    void block() { block ([] {}); }

    ListeningRig& rig;
    juce::AudioBuffer<float> buffer;
    AudioThreadSleeps sleeps;
    float peak = 0.0f;

private:
    std::chrono::steady_clock::time_point due = std::chrono::steady_clock::now();
};

bool hasTakenOver (KVAmpModule& rack, int head)
{
    return rack.getAmpType() == head && rack.getWaitingHead() < 0;
}
} // namespace

TEST (LiveHeadChoice, NoBlockSleepsOrBuildsFromTheChoiceUntilTheHeadPlays)
{
    for (const auto& c : headChoices)
    {
        SCOPED_TRACE (c.name);
        triodetables::setAside (! c.warmTables);
        if (c.warmTables)
            triodetables::makeWarm();

        ListeningRig rig (44100.0, false, c.block, false);
        auto& processor = rig.processor();
        processor.setNonRealtime (false);
        rig.fromEditor (idAmpEnabled, 1.0f);
        rig.fromEditor (idAmpType, (float) c.from);
        processor.getParameterList().setControllerRow (controllerRow, idAmpType);
        rig.prepare();
        auto& rack = *processor.getParameterList().ampRack;
        const auto session = savedsession::withValues (processor, { { idAmpType, (float) c.to } });

        PacedHost host (rig);
        rig.noteOn ({ 40, 47, 52 }, 100);
        for (int i = 0; i < (int) (0.3 * rig.rate / rig.block); ++i)
            host.block();
        host.sleeps = {};

        std::unique_ptr<std::thread> elsewhere;
        std::atomic<bool> restored { false };
        if (c.by == ChosenBy::editor)
            elsewhere = std::make_unique<std::thread> ([&] { rig.fromEditor (idAmpType, (float) c.to); });
        else if (c.by == ChosenBy::restore)
            elsewhere = std::make_unique<std::thread> ([&] {
                processor.setStateInformation (session.getData(), (int) session.getSize());
                restored = true;
            });
        bool chosen = false;
        const int maxBlocks = (int) (20.0 * rig.rate / rig.block);
        int blocksToTakeOver = -1;
        for (int i = 0; i < maxBlocks && blocksToTakeOver < 0; ++i)
        {
            host.block ([&] {
                // The controller's top and bottom are the last head and the first.
                if (c.by == ChosenBy::controllerOnAudioThread && ! chosen)
                    rig.pending.addEvent (juce::MidiMessage::controllerEvent (1, learnedController, c.to == tweed ? 0 : 127), 0);
                chosen = true;
            });
            const bool changeIsIn = c.by != ChosenBy::restore || restored.load();
            if (changeIsIn && hasTakenOver (rack, c.to))
                blocksToTakeOver = i + 1;
        }
        if (elsewhere != nullptr)
            elsewhere->join();
        ASSERT_GT (blocksToTakeOver, 0) << "the head never took over";

        host.peak = 0.0f;
        for (int i = 0; i < (int) (0.5 * rig.rate / rig.block); ++i)
            host.block();
        std::cout << "[ head     ] " << c.name << ": took over after " << blocksToTakeOver << " blocks; "
                  << host.sleeps.describe() << std::endl;
        if (AudioThreadSleeps::countsTheProductsSleeps)
            EXPECT_EQ (host.sleeps.sleptBlocks, 0) << host.sleeps.describe();
        // A block that built a head itself spends the build's hundreds of
        // milliseconds; the heaviest head's block a few.
        EXPECT_LT (host.sleeps.maxCpuMs, 60.0) << host.sleeps.describe();
        EXPECT_GT (host.peak, 1.0e-3f) << "the chosen head plays the chord";
        processor.waitForLoadingThread();
    }
    triodetables::setAside (false);
}

// A head chosen while the host's audio runs never holds its audio thread:
// from the change until the new head has taken over, and for half a second
// after, no block sleeps (waits for a lock, a semaphore or I/O), builds the
// head itself or costs more CPU than the block's time, however the head is
// chosen (from the editor, by the host's automation on the audio thread, or
// with a session restored into the running instance) and whether the double
// head's triode tables are in the cache or must be computed (an empty cache
// folder, as on a machine's first start: the head would solve its triodes
// directly, several times over budget, until they arrive). The rack plays
// the old head until the new one is ready, and the new one is heard once it
// has taken over.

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
#include <optional>
#include <string>
#include <thread>

namespace
{
constexpr int idAmpEnabled = 205, idAmpType = 206;
constexpr int lead800 = 3, doubleHead = 5, tweed = 0;

enum class ChosenBy { editor, controllerOnAudioThread, restore };
constexpr int headController = 20;   // a MIDI controller the user taught the amplifier choice
constexpr int headControllerRow = 4 + headController;   // the rows of controllers follow velocity, pressure and the wheel

enum class Tables { inTheCache, computedFromAnEmptyCache };

struct HeadChoiceCase
{
    const char* name;
    int from, to;
    ChosenBy by;
    Tables tables;
    int block;
};

const HeadChoiceCase headChoices[] {
    { "double head from the editor, tables in the cache, 512", lead800, doubleHead, ChosenBy::editor, Tables::inTheCache, 512 },
    { "double head by a controller, tables in the cache, 128", lead800, doubleHead, ChosenBy::controllerOnAudioThread, Tables::inTheCache, 128 },
    { "double head restored, tables in the cache, 256", lead800, doubleHead, ChosenBy::restore, Tables::inTheCache, 256 },
    { "double head from the editor, empty cache, 256", lead800, doubleHead, ChosenBy::editor, Tables::computedFromAnEmptyCache, 256 },
    { "double head by a controller, empty cache, 256", lead800, doubleHead, ChosenBy::controllerOnAudioThread, Tables::computedFromAnEmptyCache, 256 },
    { "double head restored, empty cache, 512", lead800, doubleHead, ChosenBy::restore, Tables::computedFromAnEmptyCache, 512 },
    { "57 Tweed by a controller, 128", doubleHead, tweed, ChosenBy::controllerOnAudioThread, Tables::inTheCache, 128 },
};

// Tables computed from an empty cache take seconds of six threads' work, far
// more on a loaded machine: the head is waited for up to this long.
constexpr double takeoverLimitSeconds = 300.0;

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

/** The rack plays the head and waits for no other; the double head plays
    with its tables, none of which is still to take over. */
bool hasTakenOver (KVGuitarAmpModule& rack, int head)
{
    if (rack.getAmpType() != head || rack.getWaitingHead() >= 0)
        return false;
    const auto& doubleAmp = rack.getModels().ampDouble;
    return head != doubleHead || doubleAmp.haveLateTablesTakenOver()
           || (doubleAmp.isReadyToPlay() && ! doubleAmp.getTables().heldAnyTable());
}
} // namespace

TEST (LiveHeadChoice, NoBlockSleepsOrBuildsFromTheChoiceUntilTheHeadPlays)
{
    for (const auto& c : headChoices)
    {
        SCOPED_TRACE (c.name);
        std::optional<triodetables::EmptyCacheComputing> emptyCache;
        if (c.tables == Tables::inTheCache)
            triodetables::makeWarm();
        else
            emptyCache.emplace();

        ListeningRig rig (44100.0, false, c.block, false);
        auto& processor = rig.processor();
        processor.setNonRealtime (false);
        rig.fromEditor (idAmpEnabled, 1.0f);
        rig.fromEditor (idAmpType, (float) c.from);
        processor.getParameterList().setControllerRow (headControllerRow, idAmpType);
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
        const int maxBlocks = (int) (takeoverLimitSeconds * rig.rate / rig.block);
        int blocksToTakeOver = -1, blocksToSwitch = -1;
        bool readyAtSwitch = false;
        for (int i = 0; i < maxBlocks && blocksToTakeOver < 0; ++i)
        {
            host.block ([&] {
                // The controller's top and bottom are the last head and the first.
                if (c.by == ChosenBy::controllerOnAudioThread && ! chosen)
                    rig.pending.addEvent (juce::MidiMessage::controllerEvent (1, headController, c.to == tweed ? 0 : 127), 0);
                chosen = true;
            });
            const bool changeIsIn = c.by != ChosenBy::restore || restored.load();
            if (changeIsIn && blocksToSwitch < 0 && rack.getAmpType() == c.to && rack.getWaitingHead() < 0)
            {
                // Readiness only ever comes: not ready after the switch's
                // block means not ready when it began.
                blocksToSwitch = i + 1;
                readyAtSwitch = rack.getHeads().getNode (c.to)->isReadyToPlay();
            }
            if (changeIsIn && hasTakenOver (rack, c.to))
                blocksToTakeOver = i + 1;
        }
        if (elsewhere != nullptr)
            elsewhere->join();
        ASSERT_GT (blocksToTakeOver, 0) << "the head never took over";
        const auto untilTakeover = host.sleeps;

        // The chord struck again (tables computed from an empty cache take
        // longer than the first one rings).
        host.peak = 0.0f;
        rig.noteOff ({ 40, 47, 52 });
        rig.noteOn ({ 40, 47, 52 }, 100);
        for (int i = 0; i < (int) (0.5 * rig.rate / rig.block); ++i)
            host.block();
        std::cout << "[ head     ] " << c.name << ": the rack switched after " << blocksToSwitch << " blocks, the head "
                  << (readyAtSwitch ? "ready" : "not ready") << "; took over after " << blocksToTakeOver << " blocks; until then "
                  << untilTakeover.describe() << "; with 0.5 s after, " << host.sleeps.describe() << std::endl;
        if (AudioThreadSleeps::countsTheProductsSleeps)
            EXPECT_EQ (host.sleeps.sleptBlocks, 0) << host.sleeps.describe();
        // A block that built a head itself spends the build's hundreds of
        // milliseconds, one that solves the double head's triodes without
        // their tables several times its time; the old head plays on until
        // the new one can play within its time.
        EXPECT_TRUE (readyAtSwitch) << "the rack switched to the head after " << blocksToSwitch
                                    << " blocks, before it could play at its usual cost";
        const double budgetMs = 1000.0 * rig.block / rig.rate;
        if (AudioThreadSleeps::costsAreTheProducts)
            EXPECT_LT (untilTakeover.maxCpuMs, budgetMs) << untilTakeover.describe();
        EXPECT_LT (host.sleeps.maxCpuMs, 60.0) << host.sleeps.describe();
        EXPECT_GT (host.peak, 1.0e-3f) << "the chosen head plays the chord";
        processor.waitForLoadingThread();
    }
}

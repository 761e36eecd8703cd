// The first time the double head plays on a computer its triode tables are
// computed while it plays; when they arrive they take over without a step:
// an instance that plays nothing stays silent through the takeover, and a
// held chord's level moves no more than it does where the tables were there
// from the start. Every channel and mode, at 44.1, 48 and 96 kHz.

#include "amp/double/KVGuitarAmpDouble.h"
#include "amp/graph/TriodeTableCache.h"
#include "amp/heads/KVGuitarAmpModels.h"
#include "support/ListeningRig.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tabletakeover
{
constexpr int idAmpEnabled = 205, idAmpType = 206, idDoubleChannel = 259;
constexpr int doubleModeIds[] = { 280, 279, 278 };

/** The cache folder as on a first run while another instance computes every
    table: empty, each table's sweep lock held. deliver() puts the tables in
    place and lets go of the locks, as that instance does when it is done. */
class TablesComputedElsewhere
{
public:
    TablesComputedElsewhere (const juce::File& computedTables) : store (computedTables), folder (TriodeTableCache::prepareFolder())
    {
        empty (folder);
        setenv ("KORVANE_COMPUTE_TABLES", "1", 1);   // the head would compute them, but finds them busy
        for (const auto& spec : TriodeTableCache::standardTables())
        {
            const auto lock = folder.getChildFile ("." + spec.fileName + ".lock").getFullPathName();
            const int fd = ::open (lock.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            EXPECT_EQ (::flock (fd, LOCK_EX | LOCK_NB), 0) << lock;
            locks.push_back (fd);
        }
    }

    ~TablesComputedElsewhere()
    {
        release();
        setenv ("KORVANE_COMPUTE_TABLES", "0", 1);
        empty (folder);
    }

    void deliver()
    {
        for (const auto& spec : TriodeTableCache::standardTables())
        {
            const auto partial = folder.getChildFile ("." + spec.fileName + ".partial");
            ASSERT_TRUE (store.getChildFile (spec.fileName).copyFileTo (partial));
            ASSERT_TRUE (partial.moveFileTo (folder.getChildFile (spec.fileName)));
        }
        release();
    }

    static void empty (const juce::File& f)
    {
        for (const auto& file : f.findChildFiles (juce::File::findFiles, false, "*"))
            file.deleteFile();
    }

private:
    void release()
    {
        for (int fd : locks)
            ::close (fd);
        locks.clear();
    }

    juce::File store, folder;
    std::vector<int> locks;
};

/** Every table computed once (minutes of work) into a folder of its own. */
juce::File computeTablesOnce()
{
    const auto store = TriodeTableCache::prepareFolder().getSiblingFile ("TakeoverTables");
    const auto folder = TriodeTableCache::prepareFolder();
    TablesComputedElsewhere::empty (folder);
    setenv ("KORVANE_COMPUTE_TABLES", "1", 1);
    {
        KVGuitarAmpDouble head (true);
        EXPECT_TRUE (head.getTables().waitForAll (600000));
    }
    setenv ("KORVANE_COMPUTE_TABLES", "0", 1);
    store.createDirectory();
    for (const auto& spec : TriodeTableCache::standardTables())
        EXPECT_TRUE (folder.getChildFile (spec.fileName).copyFileTo (store.getChildFile (spec.fileName)));
    TablesComputedElsewhere::empty (folder);
    return store;
}

struct Voicing
{
    int channel, mode;
    std::string name() const { return "ch" + std::to_string (channel + 1) + " mode " + std::to_string (mode); }
};

/** A live instance (the host plays it in real time) with the double head
    chosen in the project, prepared at the rate. */
std::unique_ptr<ListeningRig> liveDoubleHead (double rate, const Voicing& voicing)
{
    auto rig = std::make_unique<ListeningRig> (rate, false, 512, false);
    rig->processor().setNonRealtime (false);
    rig->fromEditor (idAmpEnabled, 1.0f);
    rig->fromEditor (idAmpType, 5.0f);
    rig->fromEditor (idDoubleChannel, (float) voicing.channel);
    rig->fromEditor (doubleModeIds[voicing.channel], (float) voicing.mode);
    rig->prepare();
    // The head keeps the live preparation's way (it does not wait for its
    // tables); the voices read their samples as in a bounce, not racing the
    // disk thread, so a level step is the head's.
    rig->processor().setNonRealtime (true);
    return rig;
}

KVGuitarAmpDouble& headOf (ListeningRig& rig) { return rig.processor().getParameterList().ampRack->getModels().ampDouble; }

/** Waits (bounded) until the head's tables have all arrived and, where they
    came late, the channels settled on them are ready to take over. */
bool waitUntilReady (KVGuitarAmpDouble& head)
{
    for (int waited = 0; waited < 600000 && ! head.isReadyToPlay(); waited += 10)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    return head.isReadyToPlay();
}

double db (double level) { return 20.0 * std::log10 (level + 1.0e-12); }

/** The tables play in the stages of the head's every kind (the takeover happened). */
bool tablesPlay (KVGuitarAmpDouble& head)
{
    auto& v1a = head.getChannel1()->pushedChain.v1a[0];
    auto& first = head.getChannelNode (2)->getCore().getFirstStage (0);
    return v1a.solver.getTable() != &v1a.table && first.solver.getTable() != &first.table;
}

/** The largest change of level, in dB, from one 10 ms window to the next over x from `from`. */
double largestLevelStepDb (const std::vector<float>& x, double rate, size_t from)
{
    const size_t window = (size_t) (0.01 * rate);
    double largest = 0.0, last = 0.0;
    for (size_t start = from; start + window <= x.size(); start += window)
    {
        const double level = db (listening::rms (x, start, start + window));
        if (start > from)
            largest = std::max (largest, std::abs (level - last));
        last = level;
    }
    return largest;
}

TEST (DoubleHeadTableTakeover, TablesArrivingWhileTheHeadPlaysTakeOverWithoutAStep)
{
    const auto store = computeTablesOnce();
    const Voicing voicings[] = { { 0, 0 }, { 0, 1 }, { 1, 0 }, { 1, 1 }, { 1, 2 }, { 2, 0 }, { 2, 1 }, { 2, 2 } };
    const int chordChannels[] = { 0, 2 };   // channel 1 Push, channel 3 Modern: the loudest clicks
    const std::vector<int> chord { 40, 47, 52, 55, 59, 64 };
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        for (const auto& voicing : voicings)
        {
            SCOPED_TRACE (voicing.name() + ", " + std::to_string ((int) rate) + " Hz, no notes");
            TablesComputedElsewhere tables (store);
            auto rig = liveDoubleHead (rate, voicing);
            const float before = rig->silentPeak (0.2);
            tables.deliver();
            ASSERT_TRUE (waitUntilReady (headOf (*rig)));
            const float through = rig->silentPeak (1.0);
            EXPECT_TRUE (tablesPlay (headOf (*rig)));
            EXPECT_LT (db (std::max (before, through)), -120.0) << "peak, dBFS";
        }
        for (int channel : chordChannels)
        {
            const Voicing voicing { channel, 0 };
            SCOPED_TRACE (voicing.name() + ", " + std::to_string ((int) rate) + " Hz, a held chord");
            const auto holdChord = [&] (ListeningRig& rig) {
                for (int note : chord)
                    rig.noteOn ({ note });
                return rig.render (0.5);
            };
            std::vector<float> fromTheStart, late;
            {
                TablesComputedElsewhere tables (store);
                tables.deliver();
                auto rig = liveDoubleHead (rate, voicing);
                ASSERT_TRUE (waitUntilReady (headOf (*rig)));
                holdChord (*rig);
                rig->render (1.0);
                fromTheStart = rig->output;
            }
            {
                TablesComputedElsewhere tables (store);
                auto rig = liveDoubleHead (rate, voicing);
                holdChord (*rig);
                tables.deliver();
                ASSERT_TRUE (waitUntilReady (headOf (*rig)));
                rig->render (1.0);   // the takeover's pre-roll and crossfade, and after
                EXPECT_TRUE (tablesPlay (headOf (*rig)));
                late = rig->output;
            }
            ASSERT_EQ (late.size(), fromTheStart.size());
            ASSERT_GT (listening::rms (fromTheStart), 1.0e-3) << "the chord sounds";
            // From just before the tables arrive (0.5 s into the chord, past
            // its attack) to the end.
            const auto from = (size_t) (0.45 * rate);
            const double withTables = largestLevelStepDb (fromTheStart, rate, from);
            const double takingOver = largestLevelStepDb (late, rate, from);
            EXPECT_LE (takingOver, withTables + 0.5) << "largest 10 ms level step, dB (" << withTables << " with the tables from the start)";
        }
    }
    store.deleteRecursively();
}
} // namespace tabletakeover

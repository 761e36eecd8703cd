// An offline bounce of the double head sounds the same whatever its worker
// threads do: a bounce that computes its triode tables on a fresh cache is
// the same, sample for sample, as a bounce that finds every table in place
// and as the next fresh bounce; and the tables it computed are kept.

#include "amp/double/KVGuitarAmpDouble.h"
#include "amp/graph/TriodeTableCache.h"
#include "amp/graph/TriodeTableFile.h"
#include "support/ListeningRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
/** The cache folder, emptied as on a first run, with computing allowed;
    emptied again when the test ends. */
class BounceTableCache
{
public:
    BounceTableCache() : folder (TriodeTableCache::prepareFolder()) { allowComputing (true); }

    ~BounceTableCache()
    {
        allowComputing (false);
        empty();
    }

    /** For the instances made from now on. */
    static void allowComputing (bool allowed) { setenv ("KORVANE_COMPUTE_TABLES", allowed ? "1" : "0", 1); }

    /** Every table and whatever a sweep of one left beside it. */
    void empty() const
    {
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
            f.deleteFile();
    }

    bool allTablesComplete() const
    {
        for (const auto& spec : TriodeTableCache::standardTables())
            if (TriodeTableFile::check (folder.getChildFile (spec.fileName), spec.regions).isNotEmpty())
                return false;
        return true;
    }

private:
    juce::File folder;
};

/** The double head's channel 1 Clean, whose stages play from their tables,
    chosen as a session recalls it, then a chord bounced offline. */
std::vector<float> bounceChannelOneClean()
{
    ListeningRig rig (44100.0);
    rig.fromEditor (206, 5.0f);
    rig.fromHost (259, 0.0f);
    rig.fromHost (280, 1.0f);
    rig.noteOn ({ 40, 47, 52, 55, 59, 64 });
    return rig.render (2.0);
}

size_t firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return i;
    return a.size() == b.size() ? SIZE_MAX : std::min (a.size(), b.size());
}
} // namespace

TEST (DoubleHeadBounce, AFreshCacheBouncesAsAWarmOneAndAsTheNextFreshOne)
{
    const BounceTableCache cache;

    // Warm: every table computed beforehand, read when the head is chosen.
    cache.empty();
    {
        KVGuitarAmpDouble head (true);
        ASSERT_TRUE (head.getTables().waitForAll (600000));
    }
    ASSERT_TRUE (cache.allTablesComplete());
    const auto warm = bounceChannelOneClean();

    cache.empty();
    const auto fresh = bounceChannelOneClean();
    EXPECT_TRUE (cache.allTablesComplete()) << "the tables one bounce computed are in the cache";
    cache.empty();
    const auto freshAgain = bounceChannelOneClean();

    // The tables are heard: with none (and none computed) every sample is
    // solved directly, and the bounce differs.
    cache.empty();
    cache.allowComputing (false);
    const auto solvedDirectly = bounceChannelOneClean();

    ASSERT_GT (listening::rms (warm), 1.0e-3);
    EXPECT_NE (firstDifference (solvedDirectly, warm), SIZE_MAX);
    EXPECT_EQ (firstDifference (fresh, warm), SIZE_MAX) << "of " << warm.size() << " samples";
    EXPECT_EQ (firstDifference (freshAgain, warm), SIZE_MAX) << "of " << warm.size() << " samples";
}

namespace
{
/** The Lead 800 playing live at 64 frames, the double head chosen on the
    editor, blocks paced like a sound card's until the rack has switched.
    Records whether the switch began before the head was ready, and after how
    much audio (counting the block the change comes with). */
struct LiveSwitchToDouble
{
    bool startedBeforeReady = false;
    int framesWaited = 0;
    std::vector<float> settledChord;
};

LiveSwitchToDouble switchToDoubleWhilePlaying (bool live)
{
    LiveSwitchToDouble result;
    ListeningRig rig (48000.0, false, 64);
    auto& rack = *rig.processor().getParameterList().ampRack;
    auto& head = rack.getModels().ampDouble;
    rig.fromEditor (206, 3.0f);
    rig.render (0.3);
    rig.processor().setNonRealtime (! live);
    rig.noteOn ({ 40, 47, 52 });
    rig.render (0.1);
    rig.fromEditor (206, 5.0f);
    const int limit = 10 * 48000;
    do
    {
        rig.render (64.0 / 48000.0);
        result.framesWaited += 64;
        std::this_thread::sleep_for (std::chrono::microseconds (1333));
    } while (rack.getAmpType() != 5 && result.framesWaited < limit);
    // Readiness only ever comes: not ready after the switch's block means
    // not ready when it began.
    result.startedBeforeReady = ! head.isReadyToPlay();
    rig.render (0.2);
    rig.noteOff ({ 40, 47, 52 });
    rig.render (1.0);   // the strings and the old head die away
    rig.processor().setNonRealtime (true);
    rig.noteOn ({ 40, 47, 52, 55, 59, 64 });
    result.settledChord = rig.render (1.0);
    return result;
}
} // namespace

// A guitarist switching to the double head while playing live keeps hearing
// the head playing until the double head's triode tables are in (its first
// blocks would otherwise solve every sample directly, at several times a
// steady block's cost). The switch then sounds as an offline switch does.
TEST (DoubleHeadLiveSwitch, StartsOnceTheTablesAreThereAndThenSoundsAsAnOfflineSwitch)
{
    const BounceTableCache cache;
    cache.empty();
    {
        KVGuitarAmpDouble warm (true);
        ASSERT_TRUE (warm.getTables().waitForAll (600000));
    }
    const auto live = switchToDoubleWhilePlaying (true);
    const auto offline = switchToDoubleWhilePlaying (false);

    EXPECT_LT (live.framesWaited, 10 * 48000) << "the switch happened";
    EXPECT_FALSE (live.startedBeforeReady) << "began after " << live.framesWaited << " frames, before the tables were there";
    EXPECT_EQ (offline.framesWaited, 64) << "an offline switch begins with the block the change comes with";
    EXPECT_FALSE (offline.startedBeforeReady) << "an offline render waits for the tables in the head's first block";

    ASSERT_GT (listening::rms (offline.settledChord), 1.0e-3);
    ASSERT_EQ (live.settledChord.size(), offline.settledChord.size());
    double worst = 0.0;
    for (size_t i = 0; i < live.settledChord.size(); ++i)
        worst = std::max (worst, (double) std::abs (live.settledChord[i] - offline.settledChord[i]));
    EXPECT_LT (worst, 1.0e-5 * listening::rms (offline.settledChord)) << "the double head settles on the same sound";
}

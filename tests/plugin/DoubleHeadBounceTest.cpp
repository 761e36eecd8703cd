// An offline bounce of the double head sounds the same whatever its worker
// threads do: a bounce that computes its triode tables on a fresh cache is
// the same, sample for sample, as a bounce that finds every table in place
// and as the next fresh bounce; and the tables it computed are kept.

#include "amp/double/KVGuitarAmpDouble.h"
#include "amp/graph/TriodeTableCache.h"
#include "amp/graph/TriodeTableFile.h"
#include "support/ListeningRig.h"

#include <gtest/gtest.h>

#include <cstdlib>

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

#pragma once

// The folder the double head reads its triode tables from, as a live run
// meets it: warm (every table in place, as on every start after a machine's
// first) or cold (empty, as on a machine's first start, where the head
// computes its tables while it plays).

#include "amp/double/KVGuitarAmpDouble.h"
#include "amp/graph/TriodeTableCache.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace livebench
{
/** Points $XDG_CACHE_HOME at the folder for one run, and back when it goes.
    Warm: the benchmarks' own cache, whose tables are computed here the first
    time (minutes, once a machine). Cold: an empty folder of its own, removed
    afterwards with what the run computed into it. Make it while no
    processor lives: the head reads the variable when it starts its tables. */
class TriodeCacheFolder
{
public:
    explicit TriodeCacheFolder (bool cold) : previousHome (KVSystemFolders::fromEnvironment ("XDG_CACHE_HOME"))
    {
        if (cold)
        {
            coldHome = juce::File::createTempFile ("kgrt-cold-cache");
            coldHome.createDirectory();
            setenv ("XDG_CACHE_HOME", coldHome.getFullPathName().toRawUTF8(), 1);
        }
        else if (tablesInPlace() < (int) TriodeTableCache::standardTables().size())
        {
            KVGuitarAmpDouble head (true);
            head.getTables().waitForAll (computeWaitMs);
        }
    }

    ~TriodeCacheFolder()
    {
        if (coldHome == juce::File())
            return;
        if (previousHome.isEmpty())
            unsetenv ("XDG_CACHE_HOME");
        else
            setenv ("XDG_CACHE_HOME", previousHome.toRawUTF8(), 1);
        coldHome.deleteRecursively();
    }

    TriodeCacheFolder (const TriodeCacheFolder&) = delete;
    TriodeCacheFolder& operator= (const TriodeCacheFolder&) = delete;

    /** The double head's tables in the folder now. */
    static int tablesInPlace()
    {
        const auto folder = TriodeTableCache::prepareFolder();
        int found = 0;
        for (const auto& table : TriodeTableCache::standardTables())
            found += folder.getChildFile (table.fileName).existsAsFile() ? 1 : 0;
        return found;
    }

private:
    static constexpr int computeWaitMs = 60 * 60 * 1000;

    juce::String previousHome;
    juce::File coldHome;
};
} // namespace livebench

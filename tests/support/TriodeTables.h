#pragma once

// The double head's triode tables in the tests' cache folder: as every
// instance after the first one on a machine finds them (warm), or as on a
// first run (cold), where the tests compute none, or as a machine's first
// start meets them (an empty cache folder, the head computing its tables).

#include "amp/double/KVGuitarAmpDouble.h"
#include "amp/graph/TriodeTableCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace triodetables
{
/** Computes the tables the cache folder lacks; no more are computed after. */
inline void makeWarm()
{
    setenv ("KORVANE_COMPUTE_TABLES", "1", 1);
    {
        KVGuitarAmpDouble head (true);
        ASSERT_TRUE (head.getTables().waitForAll (600000));
    }
    setenv ("KORVANE_COMPUTE_TABLES", "0", 1);
}

/** Moves the tables aside (the cache is cold) or back. */
inline void setAside (bool aside)
{
    const auto folder = TriodeTableCache::prepareFolder();
    const auto store = folder.getSiblingFile (folder.getFileName() + "-aside");
    const auto& from = aside ? folder : store;
    const auto& to = aside ? store : folder;
    to.createDirectory();
    for (const auto& f : from.findChildFiles (juce::File::findFiles, false, "*"))
        f.moveFileTo (to.getChildFile (f.getFileName()));
}

/** While it lives: the cache folder is a new empty one (XDG_CACHE_HOME on a
    temporary folder) and missing tables are computed, as on a machine's
    first start. Make it while no head has started its tables; the folder
    goes with what was computed into it. */
class EmptyCacheComputing
{
public:
    EmptyCacheComputing() : previousHome (KVSystemFolders::fromEnvironment ("XDG_CACHE_HOME"))
    {
        home = juce::File::createTempFile ("kgrt-empty-cache");
        home.createDirectory();
        setenv ("XDG_CACHE_HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("KORVANE_COMPUTE_TABLES", "1", 1);
    }

    ~EmptyCacheComputing()
    {
        setenv ("KORVANE_COMPUTE_TABLES", "0", 1);
        setenv ("XDG_CACHE_HOME", previousHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    EmptyCacheComputing (const EmptyCacheComputing&) = delete;
    EmptyCacheComputing& operator= (const EmptyCacheComputing&) = delete;

private:
    juce::String previousHome;
    juce::File home;
};
} // namespace triodetables

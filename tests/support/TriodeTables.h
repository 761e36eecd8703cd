#pragma once

// The double head's triode tables in the tests' cache folder: as every
// instance after the first one on a machine finds them (warm), or as on a
// first run (cold), where the tests compute none.

#include "amp/double/KVGuitarAmpDouble.h"
#include "amp/graph/TriodeTableCache.h"

#include <gtest/gtest.h>

#include <cstdlib>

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
} // namespace triodetables

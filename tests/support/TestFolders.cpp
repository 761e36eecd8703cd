/*
 * Keeps one temporary root per process and derives the maker, cache and data folders from it. The
 * redirect has to run before code that reads these environment variables or asks for a folder
 * under the root.
 */
#include "support/TestFolders.h"

#include <cstdlib>

namespace
{
juce::File& root()
{
    // Built on first use and holding an empty path until the redirect assigns it.
    static juce::File folder;
    return folder;
}
} // namespace

void TestFolders::redirectToTemporaryRoot()
{
    // The random part keeps apart two test processes started in the same millisecond.
    root() = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("kgrt-tests-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                                + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30)));
    root().createDirectory();
    setenv ("KORVANE_HOME", getMakerFolder().getFullPathName().toRawUTF8(), 1);
    setenv ("XDG_CACHE_HOME", root().getChildFile ("cache").getFullPathName().toRawUTF8(), 1);
    // A head's full triode tables take minutes to compute; tests that need a
    // table write it themselves.
    setenv ("KORVANE_COMPUTE_TABLES", "0", 1);
    setenv ("XDG_DATA_HOME", root().getChildFile ("data").getFullPathName().toRawUTF8(), 1);
}

void TestFolders::removeTemporaryRoot()
{
    if (root().isDirectory())
        root().deleteRecursively();
}

void TestFolders::resetMakerFolder()
{
    // Removes the folder itself without making it again; the cache and data folders beside it
    // stay.
    getMakerFolder().deleteRecursively();
}

juce::File TestFolders::getRoot() { return root(); }
juce::File TestFolders::getMakerFolder() { return root().getChildFile ("Korvane"); }
juce::File TestFolders::getSourceDir() { return juce::File (KGRT_SOURCE_DIR); }
juce::File TestFolders::getTestDataDir() { return juce::File (KGRT_TESTDATA_DIR); }

/*
 * Pins the names, counts and folder paths that the single LocalAppInfo instance reports. The
 * expected paths are built from the folder that TestFolders gives, so the test holds on any
 * machine.
 */
#include "plugin/LocalAppInfo.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

TEST (LocalAppInfo, ProductFactsAndDatabaseNames)
{
    auto& info = LocalAppInfo::getInstance();
    EXPECT_EQ (info.getAppName(), "KGRT");
    EXPECT_EQ (info.getInstNumChnls(), 1);
    EXPECT_EQ (info.getNumSupportedDB(), 2);
    EXPECT_EQ (info.getDefaultDBName(), "KGRTFg");
    EXPECT_EQ (info.getCommonDBName(), "KGRTCm");

    // Covers both edges of the range: with two databases, 0 and 1 are valid, while 2, the first
    // index past them, gives the text "Error", as do negative and far larger ones.
    const struct { int index; const char* name; } cases[] = {
        { 0, "KGRTFg" }, { 1, "KGRTPk" }, { 2, "Error" }, { -1, "Error" }, { 99, "Error" }
    };
    for (const auto& c : cases)
        EXPECT_EQ (info.getSupportedDBName (c.index), c.name) << "index " << c.index;

    EXPECT_TRUE (info.getExtIndices().empty());
}

TEST (LocalAppInfo, FoldersLieUnderTheRedirectedMakerFolder)
{
    auto& info = LocalAppInfo::getInstance();
    const auto maker = TestFolders::getMakerFolder().getFullPathName();

    EXPECT_EQ (info.getKVPath(), maker);
    EXPECT_EQ (info.getRootPath(), info.getKVPath() + "/KGRT");

    // Presets, Tune and Localisation lie in the product's own folder; the other four lie beside
    // it, directly under the maker folder.
    const struct { juce::String path; juce::String expected; } cases[] = {
        { info.getPresetsPath(), maker + "/KGRT/Presets" },
        { info.getTunePath(), maker + "/KGRT/Tune" },
        { info.getLocalisationPath(), maker + "/KGRT/Localisation" },
        { info.getRiffPath(), maker + "/Riffs/Guitar" },
        { info.getPatternPath(), maker + "/Strum Patterns" },
        { info.getChordPath(), maker + "/Chord Banks" },
        { info.getTabPath(), maker + "/Tabs/Guitar" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.path, c.expected);
}

/*
 * Checks how environment variables decide the maker and cache folders. Each row of a table sets
 * three variables through scoped objects, asks for both folders and compares the full paths. The
 * old values come back at the end of every pass, so no row sees another's settings.
 */
#include "shared/KVSystemFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
/** Sets (or, with nullptr, unsets) an environment variable for one scope. */
class ScopedVariable
{
public:
    ScopedVariable (const char* variableName, const char* value) : name (variableName)
    {
        // The value is copied because a later setenv or unsetenv may invalidate what getenv
        // returned. An empty optional records that the variable was not set, so the destructor
        // unsets it again.
        if (const char* old = std::getenv (name))
            previous = old;
        set (value);
    }
    ~ScopedVariable() { set (previous ? previous->c_str() : nullptr); }

private:
    void set (const char* value)
    {
        if (value != nullptr)
            ::setenv (name, value, 1);
        else
            ::unsetenv (name);
    }
    const char* name;
    std::optional<std::string> previous;
};
} // namespace

TEST (SystemFolders, TheEnvironmentNamesTheFoldersAndRelativeValuesNeverLeaveThemRelative)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory().getFullPathName();
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName();
    struct Case
    {
        const char *korvaneHome, *dataHome, *cacheHome;
        juce::String maker, cache;
    };
    // KORVANE_HOME wins over XDG_DATA_HOME and is used whole, without "/Korvane" added, but has no
    // effect on the cache folder. Trailing slashes are dropped: "/opt/k//" becomes "/opt/k".
    const Case cases[] = {
        { "/opt/k", "/d", "/c", "/opt/k", "/c/Korvane/Table" },
        { "/opt/k//", nullptr, nullptr, "/opt/k", home + "/.cache/Korvane/Table" },
        { "work/k", nullptr, nullptr, cwd + "/work/k", home + "/.cache/Korvane/Table" },   // from the working directory
        { nullptr, "/d/", "/c/", "/d/Korvane", "/c/Korvane/Table" },
        { nullptr, "d", "c", home + "/.local/share/Korvane", home + "/.cache/Korvane/Table" },   // relative: ignored
        { "", "", "", home + "/.local/share/Korvane", home + "/.cache/Korvane/Table" },
    };
    for (const auto& c : cases)
    {
        const ScopedVariable k ("KORVANE_HOME", c.korvaneHome), d ("XDG_DATA_HOME", c.dataHome),
            x ("XDG_CACHE_HOME", c.cacheHome);
        SCOPED_TRACE (c.maker);
        EXPECT_EQ (KVSystemFolders::getMakerFolder(), c.maker);
        EXPECT_EQ (KVSystemFolders::getCacheFolder(), c.cache);
    }
}

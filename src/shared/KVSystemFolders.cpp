#include "shared/KVSystemFolders.h"

#include <cstdlib>

juce::String KVSystemFolders::fromEnvironment (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

static juce::String withoutTrailingSeparator (juce::String path)
{
    while (path.length() > 1 && path.endsWithChar ('/'))
        path = path.dropLastCharacters (1);
    return path;
}

/** A base folder from the XDG variable name: like every XDG implementation,
    a relative value is not a folder and is ignored. */
static juce::String xdgFolder (const char* name)
{
    const auto value = KVSystemFolders::fromEnvironment (name);
    return value.startsWithChar ('/') ? value : juce::String();
}

juce::String KVSystemFolders::getMakerFolder()
{
    // A relative home folder is taken from the working directory, as a shell user means it.
    auto home = fromEnvironment ("KORVANE_HOME");
    if (home.isNotEmpty())
        return withoutTrailingSeparator (juce::File::getCurrentWorkingDirectory().getChildFile (home).getFullPathName());

    auto data = xdgFolder ("XDG_DATA_HOME");
    if (data.isEmpty())
        data = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName() + "/.local/share";
    return withoutTrailingSeparator (data) + "/Korvane";
}

juce::String KVSystemFolders::getCacheFolder()
{
    auto cache = xdgFolder ("XDG_CACHE_HOME");
    if (cache.isEmpty())
        cache = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName() + "/.cache";
    return withoutTrailingSeparator (cache) + "/Korvane/Table";
}

bool KVSystemFolders::mayComputeTables()
{
    return fromEnvironment ("KORVANE_COMPUTE_TABLES") != "0";
}

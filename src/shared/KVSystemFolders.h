#pragma once

#include <juce_core/juce_core.h>

/** Where the product keeps its files on this system.

    The product's folders are the maker's folder (presets, tunings, settings,
    user content) and a cache folder (computed lookup tables). Both are
    resolved here and nowhere else, so tests can redirect them:
    - maker folder: $KORVANE_HOME (a relative one from the working directory),
      else $XDG_DATA_HOME/Korvane, else ~/.local/share/Korvane
    - cache folder: $XDG_CACHE_HOME/Korvane/Table, else ~/.cache/Korvane/Table
    (relative XDG values are ignored)

    The environment is read on every call, so a process that changes it
    (a test) sees the change at once. Any thread. */
class KVSystemFolders
{
public:
    static juce::String getMakerFolder();
    static juce::String getCacheFolder();
    /** Whether missing lookup tables may be computed: false when
        $KORVANE_COMPUTE_TABLES is "0" (tests, which cannot wait for them),
        so that only tables already in the cache folder are used. */
    static bool mayComputeTables();

    /** The variable's value, empty when it is not set. */
    static juce::String fromEnvironment (const char* name);
};

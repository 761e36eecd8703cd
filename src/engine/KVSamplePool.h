#pragma once

#include <juce_core/juce_core.h>
#include <map>
#include <string>

/** The process-wide store of loaded sample databases, shared by every
    instance and counted by name. Loading and removal run on the loading
    thread under loadRemoveSampleCS_. */
class KVSamplePool
{
public:
    /** Result codes of addDB; the loading thread sums them into its status text. */
    enum LoadResult
    {
        loadOk = 0,
        loadTempFileError = 1,
        loadMissingSection = 2,
        loadBadGroup = 3,
        loadNoName = 6,
        loadMissingConfig = 7
    };

    static KVSamplePool* getInstance();

    /** Loads a database by name (or counts one more user of a loaded one). */
    int addDB (const std::string& dbName, int bufferFrames);

    /** Drops one user of a database; the last user removes it. */
    void removeDB (const std::string& dbName);

    int getUseCount (const std::string& dbName) const;

    static bool purgeAtStart_;
    static float memoryUsage_;

private:
    KVSamplePool() = default;

    juce::CriticalSection loadRemoveSampleCS_;
    std::map<std::string, int> dbInfos;   // name -> users
};

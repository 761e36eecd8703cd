#pragma once

#include "engine/KVDBConfigDocument.h"
#include "engine/KVGroup.h"
#include "engine/KVDBFile.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class KVInstrument;

/** One loaded database name and the number of addDB calls not yet matched by removeDB. */
struct KVDBInfo
{
    std::string name;
    int32_t count = 0;
};

/** The process-wide store of loaded sample databases, shared by every
    instance and counted by name.

    Loading and removal run on the instances' loading threads under
    loadRemoveSampleCS_. The audio threads of all instances look samples up
    without a lock while another instance may load or remove a database, so
    lookups go through a published, immutable list of groups: a load or
    removal builds a new list, swaps it in atomically, waits until no lookup
    still reads the old one, and only then frees what it removed. */
class KVSamplePool
{
public:
    /** Result codes of addDB; the loading thread sums them into its status text. */
    enum LoadResult
    {
        loadOk = 0,
        loadTempFileError = 1,    // the configuration file exists but cannot be read
        loadMissingSection = 2,   // DBConfigs lacks CompactConfigs, GroupConfigs, CycleConfigs or SampleConfigs
        loadBadGroup = 3,         // a cycle names an owner group the configuration does not have
        loadBadConfig = 4,        // not base-64, not XML, or the root is not DBConfigs
        loadBadSample = 5,        // a sample names no group, or its packed file or record is missing or broken
        loadNoName = 6,           // empty name, or a DBName that is missing or differs from the name added
        loadMissingConfig = 7,    // no configuration file at the path
        loadCancelled = 8         // the loader asked to stop (its instance goes away): nothing was added
    };

    /** Frames per disk-streaming buffer when the caller gives none. */
    static constexpr int defaultBufferFrames = 8192;
    static constexpr int maxBufferFrames = 1 << 20;

    static KVSamplePool* getInstance();

    /** Loads a database by name from the instrument folder ("inst"/"InstDir"),
        or counts one more user of a loaded one. Loading thread; shouldStop,
        when given, is asked before the configuration is read and before each
        take, and a true answer abandons the load (loadCancelled). */
    int addDB (const std::string& dbName, int bufferFrames, std::function<bool()> shouldStop = {});

    /** Loads the database whose configuration file is configPath; packed files
        are looked up in the instrument folder. Loading thread. */
    int addDB (const std::string& configPath, const std::string& dbName, int bufferFrames,
               const KVInstrument* instrument, std::function<bool()> shouldStop = {});

    /** Drops one user of a database; the last user removes it. Loading thread. */
    void removeDB (const std::string& dbName);

    /** Any thread. */
    int getUseCount (const std::string& dbName) const;
    std::vector<std::string> getLoadedNames() const;

    /** The take for one voice (audio thread; no lock, no allocation). With
        positions, the round robin of a cycle whose serial they cover is the
        caller's own; otherwise it is the cycle's shared one. */
    KVSample* findSample (const std::string& dbName, int groupId, int note, int velocity,
                          const std::vector<int>& velocityLayerSplits, KVGroup*& group, int cycleMode,
                          int& cycleCounter, bool complement, const KVSample* mainSample, int layer,
                          std::vector<KVCyclePosition>* positions = nullptr) const;

    /** The first group of a database with this name, or null. Any thread. */
    KVGroup* getGroupByName (const std::string& dbName, const std::string& groupName) const;

    /** One take by its tuning keys, or null. Takes the load lock. */
    KVSample* getSample (const std::string& dbName, const std::string& groupName, int note, int velLayer,
                         int cycleIndex) const;

    /** Takes the sample editor lists: tune-enabled, by group id descending,
        then root note, velocity layer and take index ascending. */
    std::vector<KVSample*> getTuneEnabledSamples (const std::vector<std::string>& dbNames) const;

    /** Restarts every cycle's round robin. */
    void resetCycle();

    /** Writes a tuning file; false when it cannot be written. */
    bool saveTuning (const std::vector<KVSample*>& samples, const std::string& path, const std::string& name) const;

    /** Applies a tuning file; false (and nothing changed) when it is not a
        tuning document or holds a value that is not a sane tune or gain. */
    bool loadTuning (const std::string& path);

    /** Written by each new instance (from the user's settings) while other
        instances' loading threads read it. */
    static std::atomic<bool> purgeAtStart_;

    /** Megabytes of preloaded float frames; written under the load lock by the
        loading thread, read by any thread. */
    static float memoryUsage_;

private:
    struct Staging;
    using GroupList = std::vector<KVGroup*>;

    KVSamplePool();
    ~KVSamplePool();

    int loadConfig (const KVDBConfigDocument::Element& root, const std::string& dbName, const juce::String& instDir,
                    int bufferFrames, bool diskStreaming, Staging& staging) const;
    int loadGroupConfig (const KVDBConfigDocument::Element& groupConfigs, const KVDBConfigDocument::Element& cycleConfigs,
                         const KVDBConfigDocument::Element& sampleConfigs, const std::string& dbName, int bufferFrames,
                         bool diskStreaming, Staging& staging) const;
    std::shared_ptr<KVDBFile> findDBFile (const std::string& fileName, const Staging& staging) const;
    /** Preloads a take, sharing the frames of an entry of this load that read the same ones. */
    void preload (KVSample& sample, Staging& staging) const;

    /** Publishes the current groups to the lookups; frees nothing. Load lock held. */
    void publishGroups();

    /** Waits until no lookup reads a list published before the last publishGroups. */
    void waitForReaders() const;

    class ReadGuard;

    mutable juce::CriticalSection loadRemoveSampleCS_;
    std::vector<std::unique_ptr<KVGroup>> groups;          // load lock
    std::vector<std::shared_ptr<KVDBFile>> dbFiles;        // load lock
    std::vector<KVDBInfo> dbInfos;                         // load lock

    std::unique_ptr<GroupList> publishedList;              // load lock; owns what lookups read
    std::atomic<const GroupList*> lookupList { nullptr };  // any thread
    mutable std::atomic<int> readersInFlight { 0 };        // any thread
};

/*
 * Loads databases of takes, counts their users and chooses the take that a note plays. A load
 * builds its groups and files in a Staging, moves them into the pool only once everything has
 * succeeded, and then publishes a new list of group pointers. Note lookups take no lock: they read
 * the published list under a ReadGuard, while a writer swaps the list and waits for running
 * lookups before it frees anything. Loading and removing hold loadRemoveSampleCS_, which also
 * covers the use counts in dbInfos.
 */
#include "engine/KVSamplePool.h"
#include "engine/KVDBConfigReader.h"
#include "engine/KVFrameArena.h"
#include "engine/KVInstrument.h"
#include "engine/KVSampleTuning.h"
#include "generators/KVUtility.h"
#include "plugin/KVConfigurator.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVProperty.h"

#include <algorithm>
#include <map>
#include <iostream>
#include <sys/resource.h>
#include <thread>

std::atomic<bool> KVSamplePool::purgeAtStart_ { false };
// Megabytes held by the takes of all databases. Takes change it as they preload and as they are
// destroyed, so both must happen under the load lock.
float KVSamplePool::memoryUsage_ = 0.0f;

/** What one load builds before it is committed: a failed load drops it whole. */
struct KVSamplePool::Staging
{
    std::vector<std::unique_ptr<KVGroup>> groups;
    std::vector<std::shared_ptr<KVDBFile>> files;
    // These pointers aim at takes owned by the groups above. They survive the move of a take into
    // its cycle, since only the unique_ptr moves and not the take.
    std::function<bool()> shouldStop;   // asked before the configuration is read and before each take
    // The first take entry preloaded with each key: later entries share its frames.
    std::map<KVSample::PreloadKey, const KVSample*> preloaded;
    // The preloaded heads and cue blocks are cut from its chunks.
    KVFrameArena frames;
    // An empty function means that the load cannot be cancelled.
    bool stopAsked() const { return shouldStop != nullptr && shouldStop(); }
};

/** Marks a lookup in flight, so a writer does not free the list it reads. */
class KVSamplePool::ReadGuard
{
public:
    // The count must go up before list() loads the pointer. With sequentially consistent atomics,
    // a writer that has stored its new list and then reads a count of zero knows that a lookup
    // starting later will get the new list.
    explicit ReadGuard (const KVSamplePool& p) : pool (p) { pool.readersInFlight.fetch_add (1); }
    ~ReadGuard() { pool.readersInFlight.fetch_sub (1); }
    const GroupList* list() const { return pool.lookupList.load(); }

private:
    const KVSamplePool& pool;
};

namespace
{
/** Raises the soft open-files limit to at least 2048 (never lowers it): every
    take's packed file may be open while voices play. */
void raiseOpenFilesLimit()
{
    constexpr rlim_t wanted = 2048;
    rlimit limit {};
    int result = getrlimit (RLIMIT_NOFILE, &limit);
    if (result == 0 && limit.rlim_cur < wanted)
    {
        // The hard limit caps the request: with a soft limit of 256 and a hard one of 1024 the
        // result is 1024, and with no hard limit it is 2048. A failure is only reported, and
        // loading goes on with the old limit.
        limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min (wanted, limit.rlim_max);
        result = setrlimit (RLIMIT_NOFILE, &limit);
    }
    if (result != 0)
        std::cerr << "setrlimit error " << result << std::endl;
}

// Takes of these groups can be tuned even when their configuration does not say so. Both ends of
// each range belong to it: 18 is in, 19 is not.
bool isTuneEnabledGroup (int id)
{
    return (id >= 13 && id <= 18) || (id >= 29 && id <= 34) || (id >= 42 && id <= 47) || (id >= 50 && id <= 55)
           || (id >= 62 && id <= 67) || (id >= 79 && id <= 84);
}

// Copies the attributes as they stand. groupId is filled in by loadGroupConfig once the group is
// found, and the cue block and slot counts by the take's preload.
KVSampleInfo readSampleInfo (const KVDBConfigDocument::Element& e, const std::string& dbName)
{
    KVSampleInfo info;
    info.sampleId = e.readInt ("SampleID");
    info.groupName = e["GroupName"];
    info.rootNote = e.readInt ("RootNote");
    info.noteRangeLeft = e.readInt ("NoteRangeLeft");
    info.noteRangeRight = e.readInt ("NoteRangeRight");
    info.velBottom = e.readInt ("VelBottom");
    info.velTop = e.readInt ("VelTop");
    info.velLayer = e.readInt ("VelLayer");
    info.startSamplePos = e.readInt64 ("StartSamplePos");
    info.endSamplePos = e.readInt64 ("EndSamplePos");
    info.useLoop = e.readInt ("UseLoop");
    info.loopStartPos = e.readInt64 ("LoopStartPos");
    info.loopEndPos = e.readInt64 ("LoopEndPos");
    info.cueStartPos = e.readInt64 ("CueStartPos");
    info.tune = e.readInt ("Tune");
    info.gain = static_cast<float> (e.readDecimal ("Gain"));
    info.useCue = e.readInt ("UseCue");
    info.cueOffset = e.readInt64 ("CueOffset");
    info.cueNumFrames = e.readInt64 ("CueNumFrames");
    // Counted from 1 in the configuration and from 0 here, so it can serve as an index into a
    // cycle's takes.
    info.cycleIndex = e.readInt ("Cycle") - 1;
    info.isDoublingEnabled = e.readInt ("IsDounblingEnabled") != 0;
    info.isTuningEnabled = e.readInt ("IsTuningEnabled") != 0;
    info.dbName = dbName;
    return info;
}
} // namespace

KVSamplePool::KVSamplePool()
{
    // An empty list is published at once, so lookups made before the first load find no group
    // rather than no list.
    publishedList = std::make_unique<GroupList>();
    lookupList.store (publishedList.get());
}

KVSamplePool::~KVSamplePool()
{
    // Lookups get no list from here on. The files may be dropped before the groups, because each
    // take's reader holds its own shared pointer to its file.
    lookupList.store (nullptr);
    dbInfos.clear();
    dbFiles.clear();
    groups.clear();
}

// The pool is built on the first call, and C++ runs that construction once even when threads race
// for it. The open-files limit is checked on every call.
KVSamplePool* KVSamplePool::getInstance()
{
    static KVSamplePool pool;
    raiseOpenFilesLimit();
    return &pool;
}

int KVSamplePool::addDB (const std::string& dbName, int bufferFrames, std::function<bool()> shouldStop)
{
    if (dbName.empty())
        return loadNoName;

    // Builds the path from the instrument folder and the name: "Bass" gives "Bass_DBConfig.cf" in
    // that folder. Passing no instrument turns disk streaming on and leaves out the configurator
    // call at the end of the load.
    const auto instDir = KVProperty::readKey ("inst", LocalAppInfo::getInstance().getAppName(), "InstDir").toString();
    const auto configPath = instDir + "/" + juce::String (dbName) + "_DBConfig.cf";
    return addDB (configPath.toStdString(), dbName, bufferFrames, nullptr, std::move (shouldStop));
}

int KVSamplePool::addDB (const std::string& configPath, const std::string& dbName, int bufferFrames,
                         const KVInstrument* instrument, std::function<bool()> shouldStop)
{
    if (dbName.empty())
        return loadNoName;

    const juce::ScopedLock lock (loadRemoveSampleCS_);
    bool known = false;
    // A database already loaded only gains a user. Its files are not read again, so the block size
    // and streaming mode of the first load stay in force whatever this caller asks for, and the
    // configurator is not called.
    for (auto& info : dbInfos)
        if (info.name == dbName)
        {
            ++info.count;
            known = true;
        }
    if (known)
        return loadOk;

    // Declared after the lock, so on an early return it is destroyed while the lock is still held.
    // Its takes change memoryUsage_ as they go, which needs that lock.
    Staging staging;
    staging.shouldStop = std::move (shouldStop);
    if (staging.stopAsked())   // before the configuration is even read
        return loadCancelled;
    KVDBConfigDocument::Element root;
    switch (KVDBConfigReader::read (juce::String (configPath), root))
    {
        case KVDBConfigReader::Status::missingFile: return loadMissingConfig;
        case KVDBConfigReader::Status::unreadable: return loadTempFileError;
        case KVDBConfigReader::Status::badDocument: return loadBadConfig;
        case KVDBConfigReader::Status::ok: break;
    }

    const auto instDir = KVProperty::readKey ("inst", LocalAppInfo::getInstance().getAppName(), "InstDir").toString();
    // A size out of range is replaced by the default rather than cut to the nearest bound.
    if (bufferFrames <= 0 || bufferFrames > maxBufferFrames)
        bufferFrames = defaultBufferFrames;
    const bool diskStreaming = instrument == nullptr || instrument->diskStreaming;

    const int result = loadConfig (root, dbName, instDir, bufferFrames, diskStreaming, staging);
    if (result != loadOk)
        return result;   // the staging and everything it read goes with it

    // The pool's own use, taken when the files were listed, keeps each packed
    // file open while the database is loaded, so starting a voice never
    // opens a file on the audio thread.
    for (auto& file : staging.files)
        dbFiles.push_back (std::move (file));
    for (auto& group : staging.groups)
        groups.push_back (std::move (group));
    // The groups must be in place first, because the list is built from them. The name is added to
    // dbInfos only afterwards, so a database is counted as loaded once its groups can be found.
    publishGroups();
    dbInfos.push_back ({ dbName, 1 });

    // Runs with the load lock still held. A JUCE critical section is re-entrant, so the same
    // thread may take it again from here, but other threads wait until the call returns.
    if (instrument != nullptr && instrument->configurator != nullptr)
        instrument->configurator->loadSampleHelper1 (dbName);
    return loadOk;
}

int KVSamplePool::loadConfig (const KVDBConfigDocument::Element& root, const std::string& dbName,
                              const juce::String& instDir, int bufferFrames, bool diskStreaming, Staging& staging) const
{
    const auto& configName = root["DBName"];
    // Groups are removed by the name the database was added under, so a
    // configuration naming another database would leave its groups behind.
    if (configName.empty() || configName != dbName)
        return loadNoName;

    const auto* compact = root.firstChildNamed ("CompactConfigs");
    const auto* groupConfigs = root.firstChildNamed ("GroupConfigs");
    const auto* cycleConfigs = root.firstChildNamed ("CycleConfigs");
    const auto* sampleConfigs = root.firstChildNamed ("SampleConfigs");
    if (compact == nullptr || groupConfigs == nullptr || cycleConfigs == nullptr || sampleConfigs == nullptr)
        return loadMissingSection;

    // The number of attributes bounds the numbering: with three of them, CompactFileName1 to
    // CompactFileName3 are looked up.
    for (size_t n = 1; n <= compact->attributes.size(); ++n)
    {
        // Packed files lie in the instrument folder: a name that climbs out of
        // it gets no path, so its takes fail to load.
        const auto fileName = juce::String::fromUTF8 ((*compact)[("CompactFileName" + std::to_string (n)).c_str()].c_str());
        // Both kinds of slash split the name, and only a whole part equal to ".." counts: "a/../b"
        // gets no path, while "a..b" keeps its own.
        const bool climbsOut = juce::StringArray::fromTokens (fileName, "/\\", "").contains ("..");
        const auto path = fileName.isEmpty() || climbsOut ? juce::String() : instDir + "/" + fileName;
        staging.files.push_back (std::make_shared<KVDBFile> (dbName, fileName.toStdString(), path.toStdString()));
        // The pool's own use from the start: reading each take's header and
        // preloading it then open and close no file (a database has
        // thousands of takes), and a dropped staging closes what it opened.
        staging.files.back()->open();
    }

    return loadGroupConfig (*groupConfigs, *cycleConfigs, *sampleConfigs, dbName, bufferFrames, diskStreaming, staging);
}

// The files of the database being loaded come first, so its own file wins over one of the same
// name from a database already in the pool. Failing that, the loaded file is shared instead of
// opened a second time.
std::shared_ptr<KVDBFile> KVSamplePool::findDBFile (const std::string& fileName, const Staging& staging) const
{
    for (const auto& file : staging.files)
        if (file->fileName == fileName)
            return file;
    for (const auto& file : dbFiles)
        if (file->fileName == fileName)
            return file;
    return nullptr;
}

// Works through groups, then cycles, then samples, because each stage looks up what the one before
// it built. Cycles find their group by id and samples by name. An unknown group, an unknown file
// or an unreadable header fails the whole load.
int KVSamplePool::loadGroupConfig (const KVDBConfigDocument::Element& groupConfigs,
                                   const KVDBConfigDocument::Element& cycleConfigs,
                                   const KVDBConfigDocument::Element& sampleConfigs, const std::string& dbName,
                                   int bufferFrames, bool diskStreaming, Staging& staging) const
{
    for (const auto& e : groupConfigs.children)
    {
        auto group = std::make_unique<KVGroup> (e.readInt ("GroupID"), e["Name"], dbName);
        group->setEnvelope (e.readDecimal ("Attack"), e.readDecimal ("Decay"), e.readDecimal ("Sustain"),
                            e.readDecimal ("Release"));
        staging.groups.push_back (std::move (group));
    }

    // The first match wins, so when two groups carry the same id or name the later one receives no
    // cycles or takes.
    auto findGroup = [&staging] (auto matches) -> KVGroup*
    {
        for (auto& group : staging.groups)
            if (matches (*group))
                return group.get();
        return nullptr;
    };

    for (const auto& e : cycleConfigs.children)
    {
        const int ownerId = e.readInt ("OwnerGroupID");
        auto* owner = findGroup ([ownerId] (const KVGroup& g) { return g.id == ownerId; });
        if (owner == nullptr)
            return loadBadGroup;

        auto cycle = std::make_unique<KVCycle>();
        cycle->id = e.readInt ("CycleGroupID");
        cycle->noteRangeL = e.readInt ("NoteRangeL");
        cycle->noteRangeR = e.readInt ("NoteRangeR");
        cycle->velBottom = e.readInt ("VelBottom");
        cycle->velTop = e.readInt ("VelTop");
        cycle->velLayer = e.readInt ("VelLayer");
        owner->addCycle (std::move (cycle));
    }

    for (const auto& e : sampleConfigs.children)
    {
        auto info = readSampleInfo (e, dbName);
        auto* group = findGroup ([&info] (const KVGroup& g) { return g.name == info.groupName; });
        if (group == nullptr)
            return loadBadSample;

        auto file = findDBFile (e["CompactFileName"], staging);
        if (file == nullptr)
            return loadBadSample;

        info.groupId = group->id;
        info.isTuningEnabled = info.isTuningEnabled || isTuneEnabledGroup (group->id);

        // A sample naming no cycle of its group has nowhere to go: it is skipped.
        auto* cycle = group->findCycleById (e.readInt ("CycleGroupID"));
        if (cycle == nullptr)
            continue;

        // Header and preload reads are the slow part of a load, so a cancel takes effect before
        // the next take is read and not in the middle of one.
        if (staging.stopAsked())
            return loadCancelled;
        auto sample = std::make_unique<KVSample>();
        sample->info = info;
        sample->isStreamed = diskStreaming;
        sample->bufferFrames = bufferFrames;
        sample->reader = KVPackedWavFile (file);
        if (! sample->readHeader (static_cast<uint64_t> (e.readInt64 ("Offset"))))
            return loadBadSample;

        preload (*sample, staging);
        // Added after the preload, so the tails before it keep the same index as their cue blocks.
        sample->cueTails.push_back ({ 1.0f });
        // Takes lie in the order of the configuration. findSample picks by this position and
        // getSample by info.cycleIndex, so the two agree when a cycle's samples are listed by
        // rising Cycle from 1.
        cycle->takes.push_back (std::move (sample));
    }
    return loadOk;
}

void KVSamplePool::preload (KVSample& sample, Staging& staging) const
{
    // Without a preload each take keeps its own first read from the disk.
    if (purgeAtStart_)
    {
        sample.preload (true);
        return;
    }
    // Completed before the key is made, so that a take with its loop end left at 0 and one that
    // spells out the same end get equal keys and share their frames.
    sample.completeEnds();
    // emplace stores the take only when the key is new. Otherwise it returns the entry of the
    // first take with that key, which has already been preloaded and can lend its blocks.
    const auto [first, isNew] = staging.preloaded.emplace (sample.preloadKey(), &sample);
    if (isNew)
        sample.preload (false, &staging.frames);
    else
        sample.preloadLike (*first->second);
}

// The order matters: the new list is stored, running lookups finish, and only then does the
// assignment free the old list. Callers hold the load lock, so two writers cannot swap lists at
// once.
void KVSamplePool::publishGroups()
{
    auto list = std::make_unique<GroupList>();
    list->reserve (groups.size());
    for (auto& group : groups)
        list->push_back (group.get());

    lookupList.store (list.get());
    waitForReaders();
    publishedList = std::move (list);
}

// The count does not tell old lookups from new ones, so lookups that start during the wait are
// waited for as well. The cost falls on the writer; a lookup does not wait here.
void KVSamplePool::waitForReaders() const
{
    // Lookups are a few hundred instructions: this waits for those that began
    // before the new list was published.
    while (readersInFlight.load() != 0)
        std::this_thread::yield();
}

// Drops one user and frees the database only when the last one goes. An unknown name changes
// nothing. Voices hold plain pointers to takes, so callers must have let go of this database's
// takes before its last use is given up.
void KVSamplePool::removeDB (const std::string& dbName)
{
    const juce::ScopedLock lock (loadRemoveSampleCS_);
    bool last = false;
    for (auto& info : dbInfos)
        if (info.name == dbName)
        {
            --info.count;
            last = last || info.count <= 0;
        }
    if (! last)
        return;

    dbInfos.erase (std::remove_if (dbInfos.begin(), dbInfos.end(),
                                   [] (const KVDBInfo& info) { return info.count <= 0; }),
                   dbInfos.end());

    // The groups are moved out but kept alive here, since lookups may still be reading them
    // through the old list. Moving leaves null pointers behind, which the erase below removes.
    std::vector<std::unique_ptr<KVGroup>> removed;
    for (auto& group : groups)
        if (group->dbName == dbName)
            removed.push_back (std::move (group));
    groups.erase (std::remove (groups.begin(), groups.end(), nullptr), groups.end());
    auto removedFiles = std::stable_partition (dbFiles.begin(), dbFiles.end(),
                                               [&dbName] (const std::shared_ptr<KVDBFile>& f) { return f->dbName != dbName; });
    // Gives back the use that the pool took when loadConfig opened the file.
    for (auto f = removedFiles; f != dbFiles.end(); ++f)
        (*f)->close();
    dbFiles.erase (removedFiles, dbFiles.end());

    publishGroups();   // no lookup reads the removed groups after this
    removed.clear();
}

int KVSamplePool::getUseCount (const std::string& dbName) const
{
    const juce::ScopedLock lock (loadRemoveSampleCS_);
    for (const auto& info : dbInfos)
        if (info.name == dbName)
            return info.count;
    return 0;
}

std::vector<std::string> KVSamplePool::getLoadedNames() const
{
    const juce::ScopedLock lock (loadRemoveSampleCS_);
    std::vector<std::string> names;
    for (const auto& info : dbInfos)
        names.push_back (info.name);
    return names;
}

namespace
{
// Layer 0 answers the highest velocities, and splits are expected in falling order. With four
// layers and splits 100, 70, 40, 0, velocity 110 gives layer 0, 80 gives 1 and 30 gives 3. A
// velocity above no split gets the last layer, or the layer after the last split when there are
// fewer splits than layers.
int chooseLayer (int layers, int velocity, const std::vector<int>& splits)
{
    if (layers < 2)
        return 0;
    // Two layers are divided by the second split alone: with splits 100 and 70, velocity 70 gives
    // layer 1 and 71 gives layer 0.
    if (layers == 2 && splits.size() >= 2)
        return velocity <= splits[1] ? 1 : 0;

    for (size_t i = 0; i < splits.size(); ++i)
    {
        if (velocity > splits[i])
            return static_cast<int> (i);
        if (static_cast<int> (i) == layers - 1)
            return layers - 1;
    }
    return static_cast<int> (splits.size());
}

// Needs at least one take. From three takes on, each pass starts one take later: 0 1 2, then 1 2
// 0, then 2 0 1. No take plays twice in a row that way, but with two takes the shift would give 0
// 1 1 0, so they simply alternate.
int roundRobin (KVCyclePosition& cycle, int takes)
{
    if (takes <= 2)
    {
        const int choice = cycle.rrPosition % takes;
        cycle.rrPosition = (cycle.rrPosition + 1) % takes;
        return choice;
    }

    const int choice = (cycle.rrPosition + cycle.rrOffset) % takes;
    cycle.rrPosition = (cycle.rrPosition + 1) % takes;
    if (cycle.rrPosition == 0)
        cycle.rrOffset = (cycle.rrOffset + 1) % takes;
    return choice;
}

// rrPosition holds the last choice, and drawing goes on until another take comes up. A single take
// returns early, because the loop could otherwise never find a different one. With two takes this
// amounts to alternating.
int randomNoRepeat (KVCyclePosition& cycle, int takes)
{
    if (takes < 2)
        return 0;
    int choice = cycle.rrPosition;
    while (choice == cycle.rrPosition)
        choice = static_cast<int> (KVUtility::xorshift() % static_cast<uint64_t> (takes));
    cycle.rrPosition = choice;
    return choice;
}
} // namespace

// Narrows down from group to velocity layer to cycle to take, and returns null at the first step
// that finds nothing. The group argument is set as soon as the group is found, so it can be valid
// even when no take is returned. The returned take stays valid until its database is removed.
KVSample* KVSamplePool::findSample (const std::string& dbName, int groupId, int note, int velocity,
                                    const std::vector<int>& velocityLayerSplits, KVGroup*& group, int cycleMode,
                                    int& cycleCounter, bool complement, const KVSample* mainSample, int layer,
                                    std::vector<KVCyclePosition>* positions) const
{
    const ReadGuard guard (*this);
    const auto* list = guard.list();
    group = nullptr;
    if (list == nullptr)
        return nullptr;

    for (auto* candidate : *list)
        if (candidate->id == groupId && candidate->dbName == dbName)
        {
            group = candidate;
            break;
        }
    if (group == nullptr)
        return nullptr;

    const auto layers = group->layerCounts.find (note);
    if (layers == group->layerCounts.end())
        return nullptr;

    // A layer of 0 or more is used as given, and velocity then plays no part; a negative one asks
    // for the choice by velocity.
    const int velocityLayer = layer >= 0 ? layer : chooseLayer (layers->second, velocity, velocityLayerSplits);

    KVCycle* cycle = nullptr;
    for (const auto& candidate : group->cycles)
        if (candidate->noteRangeL <= note && note <= candidate->noteRangeR && candidate->velLayer == velocityLayer)
        {
            cycle = candidate.get();
            break;
        }
    if (cycle == nullptr)
        return nullptr;

    const int takes = static_cast<int> (cycle->takes.size());
    if (takes == 0)
        return nullptr;

    // An extra layer plays the main sample's take; a cycle without that take
    // plays nothing rather than a mismatched one.
    if (dbName.find ("Com") != std::string::npos && mainSample != nullptr)
    {
        // The index is checked because it comes from another database's configuration: a Cycle of
        // 0 there gives -1. This path leaves the rotation where it was.
        const int index = mainSample->info.cycleIndex;
        return index >= 0 && index < takes ? cycle->takes[static_cast<size_t> (index)].get() : nullptr;
    }

    // The rotation lives either in the caller's own positions, indexed by the cycle's serial, or
    // in the cycle itself, where callers without positions share it. The code below works on
    // whichever was chosen through one reference.
    KVCyclePosition shared { cycle->rrPosition, cycle->rrOffset };
    const bool own = positions != nullptr && cycle->serial >= 0 && (size_t) cycle->serial < positions->size();
    KVCyclePosition& at = own ? (*positions)[(size_t) cycle->serial] : shared;

    int choice = 0;
    if (cycleMode == 0)
    {
        // A complement differs from the main take without moving the rotation on. With four takes
        // and main index 3 it is (3 + 2) % 4 = 1. With two takes, the position already points at
        // the one the main sample did not play.
        if (complement)
            choice = mainSample != nullptr && takes >= 3 ? (mainSample->info.cycleIndex + 2) % takes
                                                         : at.rrPosition % takes;
        else
            choice = roundRobin (at, takes);
    }
    else if (cycleMode == 1)
    {
        if (cycle->takes.front()->info.isTuningEnabled)
        {
            // Tuned takes follow the caller's counter instead of the rotation: with three takes, a
            // counter of 2 plays take 2 and goes back to 0.
            choice = cycleCounter >= 0 && cycleCounter < takes ? cycleCounter : 0;
            cycleCounter = (cycleCounter + 1) % takes;
        }
        else
            choice = roundRobin (at, takes);
    }
    else
        choice = randomNoRepeat (at, takes);

    // The shared position was a copy, so the step is written back to the cycle; the caller's own
    // entry was changed in place.
    if (! own)
    {
        cycle->rrPosition = shared.rrPosition;
        cycle->rrOffset = shared.rrOffset;
    }

    return cycle->takes[static_cast<size_t> (std::max (0, choice))].get();
}

// The guard ends on return, so the group stays valid only as long as its database is loaded.
// getSample holds the load lock across its call for this reason.
KVGroup* KVSamplePool::getGroupByName (const std::string& dbName, const std::string& groupName) const
{
    const ReadGuard guard (*this);
    if (const auto* list = guard.list())
        for (auto* group : *list)
            if (group->dbName == dbName && group->name == groupName)
                return group;
    return nullptr;
}

// Takes the load lock and so may wait for a whole load, which rules it out for the audio thread.
// The take is matched by its configured cycle index, not by its place in the list.
KVSample* KVSamplePool::getSample (const std::string& dbName, const std::string& groupName, int note, int velLayer,
                                   int cycleIndex) const
{
    const juce::ScopedLock lock (loadRemoveSampleCS_);
    auto* group = getGroupByName (dbName, groupName);
    if (group == nullptr)
        return nullptr;

    for (const auto& cycle : group->cycles)
        if (cycle->noteRangeL <= note && note <= cycle->noteRangeR && cycle->velLayer == velLayer)
            for (const auto& take : cycle->takes)
                if (take->info.cycleIndex == cycleIndex)
                    return take.get();
    return nullptr;
}

std::vector<KVSample*> KVSamplePool::getTuneEnabledSamples (const std::vector<std::string>& dbNames) const
{
    std::vector<KVSample*> result;
    const ReadGuard guard (*this);
    if (const auto* list = guard.list())
        for (auto* group : *list)
            if (std::find (dbNames.begin(), dbNames.end(), group->dbName) != dbNames.end())
                for (const auto& cycle : group->cycles)
                    for (const auto& take : cycle->takes)
                        if (take->info.isTuningEnabled)
                            result.push_back (take.get());

    // Higher group ids come first, and within a group root note, layer and cycle index rise. Takes
    // equal in all four, as from databases that share ids, keep the order in which they were
    // loaded. The guard is held during the sort, so a writer waits for it too.
    std::stable_sort (result.begin(), result.end(), [] (const KVSample* a, const KVSample* b)
    {
        const auto& x = a->info;
        const auto& y = b->info;
        if (x.groupId != y.groupId)
            return x.groupId > y.groupId;
        if (x.rootNote != y.rootNote)
            return x.rootNote < y.rootNote;
        if (x.velLayer != y.velLayer)
            return x.velLayer < y.velLayer;
        return x.cycleIndex < y.cycleIndex;
    });
    return result;
}

// Restarts only the rotation kept in the cycles; positions that callers pass to findSample are
// theirs to reset.
void KVSamplePool::resetCycle()
{
    const ReadGuard guard (*this);
    if (const auto* list = guard.list())
        for (auto* group : *list)
            for (const auto& cycle : group->cycles)
            {
                cycle->rrPosition = 0;
                cycle->rrOffset = 0;
            }
}

bool KVSamplePool::saveTuning (const std::vector<KVSample*>& samples, const std::string& path, const std::string& name) const
{
    // A take names its own database: the first loaded group with its id may
    // belong to another database (the finger and pick databases share ids).
    auto dbNameOf = [this] (const KVSample& take) -> std::string
    {
        if (! take.info.dbName.empty())
            return take.info.dbName;
        // Only for a take without a database name: the first group with its id decides, and an
        // empty name is returned when there is none.
        const int groupId = take.info.groupId;
        const ReadGuard guard (*this);
        if (const auto* list = guard.list())
            for (auto* group : *list)
                if (group->id == groupId)
                    return group->dbName;
        return {};
    };
    return KVSampleTuning::save (samples, dbNameOf, path, name);
}

// The file is read in full before any take changes, so a failed read leaves the tuning as it was.
// Entries that match no loaded take are passed over, and the result is still true.
bool KVSamplePool::loadTuning (const std::string& path)
{
    std::vector<KVSampleTuning::Entry> entries;
    if (! KVSampleTuning::read (path, entries))
        return false;

    // A copy taken under the lock, which is released again before the loop. getSample then locks
    // for each entry, so a long tuning file does not hold up a load from start to end.
    const auto names = getLoadedNames();
    for (const auto& entry : entries)
    {
        auto apply = [&entry, this] (const std::string& dbName)
        {
            if (auto* take = getSample (dbName, entry.articulation, entry.rootNote, entry.velLayer, entry.cycle))
            {
                take->info.tune = entry.tune;
                take->info.gain = entry.gain;
            }
        };
        apply (entry.dbName);
        // An entry without a database name would otherwise match every companion.
        if (entry.dbName.empty())
            continue;
        // Companions get the same values as their main database: an entry for "Bass" also reaches
        // a loaded "BassCom1", because that name contains "BassCom".
        for (const auto& loaded : names)
            if (loaded.find (entry.dbName + "Com") != std::string::npos)
                apply (loaded);
    }
    return true;
}

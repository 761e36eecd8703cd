#pragma once

#include "engine/KVFrameArena.h"
#include "engine/KVFrameBlock.h"
#include "engine/KVPackedWavFile.h"
#include "shared/KVRelaxedValue.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

/** What a database's configuration says about one take. Read once at load;
    tune and gain are later changed by tuning files (loading or message
    thread) and read by the audio thread when a voice starts. */
struct KVSampleInfo
{
    int32_t sampleId = 0;
    std::string groupName;
    int32_t groupId = 0;
    int32_t rootNote = 0;
    int32_t noteRangeLeft = 0;
    int32_t noteRangeRight = 0;
    int32_t velBottom = 0;
    int32_t velTop = 0;
    int32_t velLayer = 0;
    int64_t startSamplePos = 0;
    int64_t endSamplePos = 0;
    int32_t useLoop = 0;
    int64_t loopStartPos = 0;
    int64_t loopEndPos = 0;
    int64_t cueStartPos = 0;
    int32_t cueBlockCount = 0;
    int32_t cueSlotCount = 0;
    KVRelaxedValue<int32_t> tune { 0 };   // changed while voices read it
    KVRelaxedValue<float> gain { 1.0f };
    int32_t useCue = 0;
    int64_t cueOffset = 0;
    int64_t cueNumFrames = 0;
    int32_t cycleIndex = 0;
    bool isDoublingEnabled = false;
    bool isTuningEnabled = false;
    int32_t attackOffset = 0;
    std::string dbName;
};

/** One take of a cycle: its configuration, its reader and the frames
    preloaded at load so a note can start before the disk thread reads more.
    Built and destroyed on the loading thread under the pool's load lock. */
class KVSample
{
public:
    /** Frames beyond a cue block's remainder that justify one more block. */
    static constexpr int64_t cueRemainderThreshold = 11025;

    KVSample();
    ~KVSample();

    KVSample (const KVSample&) = delete;
    KVSample& operator= (const KVSample&) = delete;

    /** Opens the packed file for a starting voice (counted per use). */
    void openFileIfNeeded();
    void closeFileIfNeeded();

    /** Reads the record header; true when the take can be loaded. */
    bool readHeader (uint64_t offset);

    /** Fills the head, its tail and the cue blocks (or only marks the head as
        missing when purgeAtStart is set); sets isLoaded. A streamed take's
        head and cue blocks come from arena when one is given, else each from
        an allocation of its own. */
    void preload (bool purgeAtStart, KVFrameArena* arena = nullptr);

    /** Fills in the take's end and loop end where the configuration leaves
        them 0 (preload does it first). */
    void completeEnds();

    /** What decides the frames preload reads: the record, where the take
        starts, its loop, its cue and the block size. Take entries with equal
        keys read equal frames. The ends must be completed. */
    using PreloadKey = std::tuple<const KVDBFile*, uint64_t, uint64_t, int, int64_t, int32_t, int64_t, int64_t,
                                  int64_t, int32_t>;
    PreloadKey preloadKey() const;

    /** Preloads as preload (false) would, taking the frames other read
        (preloaded with the same key) instead of reading them again: the
        blocks are shared and counted once, by other. */
    void preloadLike (const KVSample& other);

    /** Cue blocks and slots for a cue start position and buffer size. */
    static void computeCueSlots (int64_t cueStartPos, int bufferFrames, int32_t& blockCount, int32_t& slotCount,
                                 int& cueBlocks);

    KVFrameBlock headBuffer;
    std::vector<KVFrameBlock> cueBuffers;
    KVSampleInfo info;
    bool isLoaded = false;
    bool isStreamed = true;
    int32_t bufferFrames = 0;
    uint64_t preloadEnd = 0;
    uint64_t lastReadEnd = 0;
    // 1: nothing preloaded; 2: the disk thread kept a first read as the head;
    // 3: a note has started from that head. The disk thread moves it on while
    // audio threads of every instance read it, so it is atomic; its store
    // publishes the head filled before it.
    std::atomic<int32_t> headState { 0 };
    KVPackedWavFile reader;
    float headTail[4] {};
    std::vector<std::vector<float>> cueTails;

private:
    /** Megabytes of float frames this take holds; counted in KVSamplePool::memoryUsage_. */
    float countedMegabytes = 0.0f;

    void countMemory (size_t numFloats);
    void preloadInMemory();
    void preloadStreamedHead (KVFrameArena* arena);
};

/*
 * Fills a take's memory at load so that a note can start from it. The header must be read first,
 * because the ends and the buffer sizes are worked out from what the reader then knows. After
 * that, preload reads either the whole take or a head block followed by cue blocks, each with a
 * short tail of the frames after it, while preloadLike shares the blocks of a take already read.
 * The megabytes held are added to the pool's total and taken off when the take goes.
 */
#include "engine/KVSample.h"
#include "engine/KVSamplePool.h"

#include <algorithm>

namespace
{
constexpr float bytesToMegabytes = 1.0f / 1048576.0f;

KVFrameArena::Slice zeroedPreloadBlock (KVFrameArena* arena, size_t floats)
{
    return arena != nullptr ? arena->allocate (floats) : KVFrameArena::allocateAlone (floats);
}
}

KVSample::KVSample()
{
    cueTails.reserve (1);
}

KVSample::~KVSample()
{
    // The descriptor is shared by every take of the file (and may be shared
    // with another database): it is closed by the handle when its last user
    // goes, not by each take.
    KVSamplePool::memoryUsage_ -= countedMegabytes;
}

// Adds to the take's own total as well as the pool's, so the destructor takes off just what this
// take added. The pool's total is a plain float, so this must run under the load lock. A block of
// 4096 frames in two channels is 8192 floats, or 0.03125 megabytes.
void KVSample::countMemory (size_t numFloats)
{
    const float megabytes = static_cast<float> (numFloats) * sizeof (float) * bytesToMegabytes;
    countedMegabytes += megabytes;
    KVSamplePool::memoryUsage_ += megabytes;
}

void KVSample::openFileIfNeeded()
{
    if (! reader.isValid || reader.dbFile == nullptr)
        return;
    reader.dbFile->open();
}

void KVSample::closeFileIfNeeded()
{
    if (reader.dbFile != nullptr)
        reader.dbFile->close();
}

bool KVSample::readHeader (uint64_t offset)
{
    // A negative offset counts as none: cast to unsigned, it would become a huge number of frames
    // to skip.
    const auto cueOffset = info.cueOffset > 0 ? static_cast<uint64_t> (info.cueOffset) : 0u;
    return reader.readHeader (offset, cueOffset);
}

// Counts the whole blocks before the cue start; a remainder above the threshold earns one more.
// With 32768 frames a block, a cue start of 80000 leaves 14464, so blockCount is 2, cueBlocks 3
// and slotCount 4. A remainder is smaller than a block, so blocks of 11026 frames or fewer get no
// extra one.
void KVSample::computeCueSlots (int64_t cueStartPos, int frames, int32_t& blockCount, int32_t& slotCount, int& cueBlocks)
{
    blockCount = 0;
    slotCount = 1;
    cueBlocks = 0;
    if (cueStartPos <= 0 || frames <= 0)
        return;

    const int64_t blocks = cueStartPos / frames;
    const int64_t remainder = cueStartPos - blocks * frames;
    const int64_t extra = remainder > cueRemainderThreshold ? 1 : 0;
    blockCount = static_cast<int32_t> (blocks);
    slotCount = static_cast<int32_t> (blocks + extra + 1);
    cueBlocks = static_cast<int> (blocks + extra);
}

// The end is the index of the last frame, 999 for a take of 1000. The loop end comes second, as it
// may copy the end just filled in.
void KVSample::completeEnds()
{
    if (info.endSamplePos == 0)
        info.endSamplePos = static_cast<int64_t> (reader.numFrames) - 1;
    if (info.loopEndPos == 0)
        info.loopEndPos = info.endSamplePos;
}

// endSamplePos is left out because no preload read is given it; it matters only through
// loopEndPos.
KVSample::PreloadKey KVSample::preloadKey() const
{
    return { reader.dbFile.get(), reader.recordOffset, reader.skipFrames, isStreamed ? 1 : 0, info.startSamplePos,
             info.useLoop, info.loopStartPos, info.loopEndPos, info.cueStartPos, bufferFrames };
}

void KVSample::preloadLike (const KVSample& other)
{
    completeEnds();
    headBuffer = other.headBuffer;
    cueBuffers = other.cueBuffers;
    // One tail per cue block; the loader appends its own after preloading.
    cueTails.assign (other.cueTails.begin(), other.cueTails.begin() + (std::ptrdiff_t) other.cueBuffers.size());
    std::copy (std::begin (other.headTail), std::end (other.headTail), std::begin (headTail));
    info.cueBlockCount = other.info.cueBlockCount;
    info.cueSlotCount = other.info.cueSlotCount;
    lastReadEnd = other.lastReadEnd;
    preloadEnd = other.preloadEnd;
    isLoaded = true;
}

void KVSample::preload (bool purgeAtStart, KVFrameArena* arena)
{
    completeEnds();

    // Tested first, so an unstreamed take is read whole even when purgeAtStart is set.
    if (! isStreamed)
        preloadInMemory();
    else if (purgeAtStart)
    {
        preloadEnd = 0;
        headState = 1;
    }
    else
        preloadStreamedHead (arena);

    isLoaded = true;
}

void KVSample::preloadInMemory()
{
    const auto numFloats = static_cast<size_t> (reader.numFrames) * static_cast<size_t> (reader.channels);
    std::vector<float> frames (numFloats, 0.0f);
    countMemory (numFloats);

    reader.dbFile->open();
    // Without an open file the zeroed frames stay as they are, and the take loads as silence.
    if (reader.dbFile->fd >= 0)
        reader.readFrames (frames.data(), 0, reader.numFrames, info.useLoop, info.loopStartPos, info.loopEndPos, true);
    closeFileIfNeeded();
    headBuffer = std::move (frames);
}

void KVSample::preloadStreamedHead (KVFrameArena* arena)
{
    const int channels = reader.channels;
    const auto blockFloats = static_cast<size_t> (bufferFrames) * static_cast<size_t> (channels);
    const auto start = static_cast<uint64_t> (std::max<int64_t> (0, info.startSamplePos));

    reader.dbFile->open();

    // Blocks come zeroed: frames past the take's end, which the read leaves
    // alone, are silence.
    auto head = zeroedPreloadBlock (arena, blockFloats);
    countMemory (blockFloats);
    // Later reads go on from the returned position, not from start plus the block size, since a
    // loop wrap may have moved it back. A read that ends where it began is taken as having given
    // nothing.
    const uint64_t headEnd = reader.readFrames (head.frames, start, static_cast<uint64_t> (bufferFrames),
                                                info.useLoop, info.loopStartPos, info.loopEndPos, true);
    if (headEnd == start)
        std::fill (head.frames, head.frames + blockFloats, 0.0f);
    headBuffer = std::move (head.block);
    lastReadEnd = headEnd;

    if (reader.readFrames (headTail, headEnd, 2, info.useLoop, info.loopStartPos, info.loopEndPos, true) == headEnd)
        std::fill (std::begin (headTail), std::end (headTail), 0.0f);

    // Cue blocks beyond the take's end would only hold silence: a cue start
    // past the end is treated as the end, so a hostile value cannot make the
    // loader allocate without bound.
    const auto cueStart = std::min<int64_t> (info.cueStartPos, static_cast<int64_t> (reader.numFrames));
    int cueBlocks = 0;
    computeCueSlots (cueStart, bufferFrames, info.cueBlockCount, info.cueSlotCount, cueBlocks);

    uint64_t end = headEnd;
    for (int i = 0; i < cueBlocks; ++i)
    {
        auto block = zeroedPreloadBlock (arena, blockFloats);
        countMemory (blockFloats);
        // Cue blocks follow the head at fixed steps: with the head ending at 4096 and blocks of
        // 4096 frames, they begin at 4096, 8192 and so on.
        const uint64_t from = headEnd + static_cast<uint64_t> (i) * static_cast<uint64_t> (bufferFrames);
        const uint64_t blockEnd = reader.readFrames (block.frames, from, static_cast<uint64_t> (bufferFrames),
                                                     info.useLoop, info.loopStartPos, info.loopEndPos, false);
        if (blockEnd == from)
            std::fill (block.frames, block.frames + blockFloats, 0.0f);
        cueBuffers.push_back (std::move (block.block));
        lastReadEnd = blockEnd;
        end = blockEnd;

        // Pushed together with its block, so that cueTails[i] belongs to cueBuffers[i];
        // preloadLike relies on this.
        cueTails.emplace_back (4, 0.0f);
        if (reader.readFrames (cueTails.back().data(), blockEnd, 2, info.useLoop, info.loopStartPos, info.loopEndPos, false)
            == blockEnd)
            std::fill (cueTails.back().begin(), cueTails.back().end(), 0.0f);
    }

    closeFileIfNeeded();
    preloadEnd = end;
}

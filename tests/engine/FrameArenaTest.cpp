#include "SamplePoolFixture.h"

#include "engine/KVFrameArena.h"
#include "engine/KVPackedWavFile.h"
#include "engine/KVSample.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

using namespace samplepool_test;

namespace
{
/** A take's record: interleaved frames, every sample distinct and not zero. */
std::shared_ptr<KVDBFile> arenaTakeFile (const juce::String& fileName, int channels, int bytesPerSample, int64_t frames)
{
    std::vector<float> samples (static_cast<size_t> (frames * channels));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float> ((i * 7) % 20000 + 1) / 32768.0f * (i % 2 == 0 ? 1.0f : -1.0f);
    const auto bytes = KVPackedFileWriter::makeRecord (samples, channels, bytesPerSample);
    const auto file = instrumentFolder().getChildFile (fileName);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return std::make_shared<KVDBFile> ("test", fileName.toStdString(), file.getFullPathName().toStdString());
}

bool sameBits (const KVFrameBlock& a, const KVFrameBlock& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

/** Whether the page holding p is mapped (resident or not). */
bool arenaPageMapped (const void* p)
{
    const auto page = static_cast<uintptr_t> (sysconf (_SC_PAGESIZE));
    unsigned char resident = 0;
    auto* start = reinterpret_cast<void*> (reinterpret_cast<uintptr_t> (p) / page * page);
    return mincore (start, 1, &resident) == 0 || errno != ENOMEM;
}

/** Resident bytes of [first, first + bytes), first on a page. */
size_t arenaResidentBytes (const void* first, size_t bytes)
{
    const auto page = static_cast<size_t> (sysconf (_SC_PAGESIZE));
    std::vector<unsigned char> pages ((bytes + page - 1) / page);
    if (mincore (const_cast<void*> (first), bytes, pages.data()) != 0)
        return 0;
    size_t resident = 0;
    for (auto p : pages)
        resident += (p & 1) != 0 ? page : 0;
    return resident;
}
} // namespace

// Blocks cut from one arena hold, bit for bit, what blocks read the old way
// (each an allocation of its own, zeroed first) hold: also where the read
// stops short of the block, which must stay silence, and after the arena has
// gone and given back what it did not hand out.
TEST (FrameArena, PreloadedBlocksHoldWhatBlocksOfTheirOwnHold)
{
    const struct
    {
        const char* name;
        int channels, bytesPerSample;
        int64_t frames, start;
        int useLoop;
        int64_t loopStart, loopEnd, cueStart;
        int silentFrom;   // floats of the head read from the take; -1: the whole head
    } cases[] = {
        { "mono 16-bit with two cue blocks", 1, 2, 1000, 10, 0, 0, 0, 250, -1 },
        { "stereo 24-bit with two cue blocks", 2, 3, 1000, 0, 0, 0, 0, 250, -1 },
        { "mono head shorter than a block", 1, 2, 60, 0, 0, 0, 0, 0, 60 },
        { "stereo take ending in its cue block", 2, 2, 150, 0, 0, 0, 0, 250, -1 },
        { "stereo head past the take's end", 2, 3, 150, 400, 0, 0, 0, 0, 0 },
        { "stereo loop shorter than a block", 2, 2, 1000, 0, 2, 40, 130, 250, -1 },
    };

    std::vector<std::unique_ptr<KVSample>> fromArena, alone;
    {
        KVFrameArena arena;
        int index = 0;
        for (const auto& c : cases)
        {
            auto file = arenaTakeFile ("arena" + juce::String (index++) + ".kvp", c.channels, c.bytesPerSample, c.frames);
            for (auto* takes : { &fromArena, &alone })
            {
                auto take = std::make_unique<KVSample>();
                take->reader = KVPackedWavFile (file);
                ASSERT_TRUE (take->readHeader (0)) << c.name;
                take->bufferFrames = 100;
                take->info.startSamplePos = c.start;
                take->info.useLoop = c.useLoop;
                take->info.loopStartPos = c.loopStart;
                take->info.loopEndPos = c.loopEnd;
                take->info.cueStartPos = c.cueStart;
                take->preload (false, takes == &fromArena ? &arena : nullptr);
                takes->push_back (std::move (take));
            }
        }
    }

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        const auto& take = *fromArena[i];
        const auto& own = *alone[i];
        SCOPED_TRACE (c.name);
        ASSERT_EQ (take.headBuffer.size(), (size_t) (100 * c.channels));
        EXPECT_TRUE (sameBits (take.headBuffer, own.headBuffer));
        EXPECT_TRUE (std::equal (take.headTail, take.headTail + 4, own.headTail));
        ASSERT_EQ (take.cueBuffers.size(), own.cueBuffers.size());
        for (size_t b = 0; b < take.cueBuffers.size(); ++b)
        {
            EXPECT_TRUE (sameBits (take.cueBuffers[b], own.cueBuffers[b])) << "cue block " << b;
            EXPECT_EQ (take.cueTails[b], own.cueTails[b]) << "cue block " << b;
        }
        EXPECT_EQ (take.preloadEnd, own.preloadEnd);
        EXPECT_EQ (take.lastReadEnd, own.lastReadEnd);

        // What the take gives is there, and only that.
        const auto read = c.silentFrom < 0 ? take.headBuffer.size() : (size_t) c.silentFrom;
        EXPECT_TRUE (std::none_of (take.headBuffer.begin(), take.headBuffer.begin() + read, [] (float v) { return v == 0.0f; }));
        EXPECT_TRUE (std::all_of (take.headBuffer.begin() + read, take.headBuffer.end(), [] (float v) { return v == 0.0f; }));
    }
    EXPECT_EQ (fromArena[0]->cueBuffers.size(), 2u);
    ASSERT_EQ (fromArena[3]->cueBuffers.size(), 1u);
    const auto& shortCue = fromArena[3]->cueBuffers[0];
    EXPECT_TRUE (std::all_of (shortCue.begin() + 100, shortCue.end(), [] (float v) { return v == 0.0f; }))
        << "the frames after the take's end are silence";
    EXPECT_NE (shortCue[99], 0.0f);
}

// A block keeps its frames after the arena that cut it has gone, and the
// chunk it was cut from is given back to the system when its last block goes.
TEST (FrameArena, BlocksOutliveTheArenaAndTheLastOneFreesTheChunk)
{
    const size_t sizes[] = { 7000, 5000, 333, (size_t) 3 << 20 };   // the last larger than a chunk
    std::vector<KVFrameBlock> blocks;
    {
        KVFrameArena arena (KVFrameArena::defaultChunkBytes);
        for (size_t i = 0; i < std::size (sizes); ++i)
        {
            auto slice = arena.allocate (sizes[i]);
            ASSERT_EQ (slice.block.size(), sizes[i]);
            ASSERT_EQ (slice.block.data(), slice.frames);
            EXPECT_TRUE (std::all_of (slice.block.begin(), slice.block.end(), [] (float v) { return v == 0.0f; }));
            std::fill (slice.frames, slice.frames + sizes[i], (float) (i + 1));
            blocks.push_back (std::move (slice.block));
        }
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        EXPECT_TRUE (std::all_of (blocks[i].begin(), blocks[i].end(), [i] (float v) { return v == (float) (i + 1); }))
            << "block " << i;

    // The first three share a chunk; the large block has one of its own.
    const float* shared = blocks[0].data();
    const float* large = blocks[3].data();
    EXPECT_GE (blocks[1].data(), blocks[0].end());
    EXPECT_GE (blocks[2].data(), blocks[1].end());
    EXPECT_LT (blocks[2].end(), shared + KVFrameArena::defaultChunkBytes / sizeof (float));
    blocks.erase (blocks.begin(), blocks.begin() + 2);
    EXPECT_TRUE (arenaPageMapped (shared)) << "a block still uses the chunk";
    EXPECT_EQ (blocks[0][332], 3.0f);
    blocks.erase (blocks.begin());
    EXPECT_FALSE (arenaPageMapped (shared));
    EXPECT_TRUE (arenaPageMapped (large));
    blocks.clear();
    EXPECT_FALSE (arenaPageMapped (large));
}

// The memory a load holds is the memory its blocks fill: the part of a chunk
// no block was cut from is not kept resident, even where the system gave the
// chunk as huge pages.
TEST (FrameArena, AChunkKeepsOnlyThePagesItsBlocksFill)
{
    constexpr size_t blockFloats = 7056;   // a stereo head of 3528 frames
    constexpr size_t blockCount = 100;     // 2.7 MB of a 4 MB chunk
    std::vector<KVFrameBlock> blocks;
    {
        KVFrameArena arena (KVFrameArena::defaultChunkBytes);
        for (size_t i = 0; i < blockCount; ++i)
        {
            auto slice = arena.allocate (blockFloats);
            std::fill (slice.frames, slice.frames + blockFloats, 0.5f);
            blocks.push_back (std::move (slice.block));
        }
    }
    const auto* first = blocks.front().data();
    const auto filled = static_cast<size_t> (reinterpret_cast<const char*> (blocks.back().end())
                                             - reinterpret_cast<const char*> (first));
    const auto page = static_cast<size_t> (sysconf (_SC_PAGESIZE));
    const auto resident = arenaResidentBytes (first, KVFrameArena::defaultChunkBytes);
    EXPECT_GE (resident, filled);
    EXPECT_LE (resident, (filled + page - 1) / page * page);
    EXPECT_TRUE (std::all_of (blocks.back().begin(), blocks.back().end(), [] (float v) { return v == 0.5f; }));
}

/*
 * Tests reading takes from packed files, from raw sample conversion up to preloading. Most tests
 * write a small record to the instrument folder, let KVPackedWavFile parse its header, open the
 * file and compare the frames read with frameValue, which gives each frame a known value. Reading
 * the header and opening the file for audio are separate steps, and readFrames returns the next
 * read position rather than a count. The last tests put such a reader into a KVSample and check
 * which buffers preload fills.
 */
#include "SamplePoolFixture.h"

#include "engine/KVPackedFormat.h"
#include "engine/KVPackedWavFile.h"
#include "engine/KVSample.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace samplepool_test;

namespace
{
/** A packed file holding exactly the given bytes. */
std::shared_ptr<KVDBFile> fileWithBytes (const juce::String& fileName, const juce::MemoryBlock& bytes)
{
    // A file of the same name is replaced, so tests can reuse names as long as they are done with
    // the earlier contents.
    const auto file = instrumentFolder().getChildFile (fileName);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return std::make_shared<KVDBFile> ("test", fileName.toStdString(), file.getFullPathName().toStdString());
}

juce::MemoryBlock recordBytes (const std::vector<float>& frames, int channels, int bytesPerSample)
{
    return KVPackedFileWriter::makeRecord (frames, channels, bytesPerSample);
}

KVPackedWavFile readerFor (const juce::String& fileName, const juce::MemoryBlock& bytes, uint64_t cueOffset = 0)
{
    KVPackedWavFile reader (fileWithBytes (fileName, bytes));
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_TRUE (reader.readHeader (0, cueOffset));
    return reader;
}

/** A mono 16-bit take whose frame i holds frameValue (0, i). */
KVPackedWavFile rampReader (const juce::String& fileName, int64_t frames)
{
    return readerFor (fileName, recordBytes (rampFrames (0, frames), 1, 2));
}
} // namespace

TEST (PackedWavFile, ConvertsSixteenAndTwentyFourBitSamples)
{
    // Bytes are little-endian and signed: 24-bit values are divided by 2^23, 16-bit ones by 2^15.
    // The lowest value gives exactly -1, the highest stays just below 1.
    const struct { std::vector<unsigned char> bytes; bool sixteen; float expected; } cases[] = {
        { { 0x00, 0x00, 0x80 }, false, -1.0f },
        { { 0xFF, 0xFF, 0x7F }, false, 8388607.0f / 8388608.0f },
        { { 0x01, 0x00, 0x00 }, false, 1.0f / 8388608.0f },
        { { 0x00, 0x80 }, true, -1.0f },
        { { 0xFF, 0x7F }, true, 32767.0f / 32768.0f },
        { { 0xFF, 0xFF }, true, -1.0f / 32768.0f },
    };
    for (const auto& c : cases)
    {
        float value = 99.0f;
        KVPackedWavFile::convert (c.bytes.data(), &value, 1, c.sixteen);
        EXPECT_FLOAT_EQ (value, c.expected) << (c.sixteen ? "16" : "24") << "-bit";
    }
}

TEST (PackedWavFile, HeaderGivesFrameSizeChunkAndTakeLength)
{
    // The chunk is the same 262272 bytes in each case: 131136 * 2, 65568 * 4, 87424 * 3 and 43712
    // * 6. It therefore holds whole frames of each size.
    const struct { int channels; int bytesPerSample; int bytesPerFrame; int chunkFrames; } cases[] = {
        { 1, 2, 2, 131136 }, { 2, 2, 4, 65568 }, { 1, 3, 3, 87424 }, { 2, 3, 6, 43712 },
    };
    for (const auto& c : cases)
    {
        std::vector<float> frames (static_cast<size_t> (10 * c.channels), 0.25f);
        auto reader = readerFor ("header.kvp", recordBytes (frames, c.channels, c.bytesPerSample));
        EXPECT_EQ (reader.bytesPerFrame, c.bytesPerFrame);
        EXPECT_EQ (reader.maxChunkFrames, c.chunkFrames);
        EXPECT_EQ (reader.is16Bit, c.bytesPerSample == 2 ? 1 : 0);
        EXPECT_EQ (reader.numFrames, 10u);
    }

    // CueOffset frames at the head of the record are not part of the take.
    auto reader = readerFor ("cue.kvp", recordBytes (rampFrames (0, 1000), 1, 2), 100);
    // 1000 - 100 frames remain, and the data begins after the 32 header bytes plus 100 skipped
    // frames of 2 bytes. Take frame 0 is then frame 100 of the record.
    EXPECT_EQ (reader.numFrames, 900u);
    EXPECT_EQ (reader.dataOffset, 32u + 200u);
    float first = 0.0f;
    reader.dbFile->open();
    reader.readFrames (&first, 0, 1, 0, 0, 0, false);
    EXPECT_FLOAT_EQ (first, frameValue (0, 100));
}

TEST (PackedWavFile, RejectsBrokenAndHostileRecords)
{
    const auto good = recordBytes (rampFrames (0, 100), 1, 2);
    // Works on a copy, so each case breaks just one thing in a good record. Offset and length are
    // not checked and must stay inside it.
    auto patched = [&good] (size_t offset, std::vector<unsigned char> bytes)
    {
        juce::MemoryBlock copy (good);
        for (size_t i = 0; i < bytes.size(); ++i)
            static_cast<unsigned char*> (copy.getData())[offset + i] = bytes[i];
        return copy;
    };
    auto truncated = [&good] (size_t size) { return juce::MemoryBlock (good.getData(), size); };

    // The patched offsets are channels at 18, bytes per sample at 19, the eight-byte little-endian
    // frame count at 20 and the tag at 28. A 1 in the sixth count byte adds 2^40 frames; eight
    // 0xFF bytes give 2^64 - 1, whose size in bytes no longer fits 64 bits.
    const struct { const char* what; juce::MemoryBlock bytes; uint64_t cueOffset; uint64_t recordOffset; } cases[] = {
        { "first marker byte", patched (0, { 'X' }), 0, 0 },
        { "last marker byte", patched (17, { 'X' }), 0, 0 },
        { "three channels", patched (18, { 3 }), 0, 0 },
        { "four bytes per sample", patched (19, { 4 }), 0, 0 },
        { "zero frames", patched (20, { 0 }), 0, 0 },
        { "frames below CueOffset", good, 101, 0 },
        { "wrong tag", patched (28, { 'x' }), 0, 0 },
        { "frame count beyond the file", patched (20, { 0, 0, 0, 0, 0, 1 }), 0, 0 },
        { "huge frame count", patched (20, { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }), 0, 0 },
        { "audio cut short", truncated (good.getSize() - 1), 0, 0 },
        { "header cut short", truncated (20), 0, 0 },
        { "offset beyond the file", good, 0, 1u << 20 },
        { "offset into the header", good, 0, 2 },
    };
    for (const auto& c : cases)
    {
        KVPackedWavFile reader (fileWithBytes ("broken.kvp", c.bytes));
        EXPECT_FALSE (reader.readHeader (c.recordOffset, c.cueOffset)) << c.what;
        EXPECT_FALSE (reader.isValid) << c.what;
    }

    // Building a reader on a missing file is allowed; the failure shows when the header is read.
    KVPackedWavFile missing (std::make_shared<KVDBFile> ("test", "none.kvp", "/nonexistent/none.kvp"));
    EXPECT_FALSE (missing.readHeader (0, 0));
}

TEST (PackedWavFile, ReadsAreCutAtTheTakeEnd)
{
    auto reader = rampReader ("end.kvp", 1000);
    reader.dbFile->open();

    std::vector<float> dest (10, 42.0f);
    // Five frames are left, so the read stops at position 1000 although ten were asked for. The
    // rest of the buffer keeps its marker value.
    EXPECT_EQ (reader.readFrames (dest.data(), 995, 10, 0, 0, 0, false), 1000u);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (dest[static_cast<size_t> (i)], frameValue (0, 995 + i));
    for (int i = 5; i < 10; ++i)
        EXPECT_FLOAT_EQ (dest[static_cast<size_t> (i)], 42.0f) << "written past the take";

    // A start at or past the end reads nothing and returns the start unchanged, even when it is
    // far outside the take.
    EXPECT_EQ (reader.readFrames (dest.data(), 1000, 10, 0, 0, 0, false), 1000u);
    EXPECT_EQ (reader.readFrames (dest.data(), 5000, 10, 0, 0, 0, false), 5000u);
}

TEST (PackedWavFile, FramesTheFileCannotGiveAreWrittenAsSilence)
{
    // Streams read straight into buffers that held other frames before: what
    // a short or failed read leaves out must be silence, over several chunks.
    const int64_t takeFrames = 300000;   // mono 16-bit: more than two chunks
    // A chunk is 131136 frames here, so 200000 falls into the second and 100000 into the first. In
    // both cases a later chunk gets no data at all and still has to be cleared.
    const struct { int64_t fileFrames; bool closed; const char* what; } cases[] = {
        { 200000, false, "file cut inside the second chunk" },
        { 100000, false, "file cut inside the first chunk" },
        { takeFrames, true, "file not open" },
    };
    for (const auto& c : cases)
    {
        // The header is read while the file is whole, so the reader goes on expecting 300000
        // frames after the cut.
        auto reader = rampReader ("short.kvp", takeFrames);
        const auto path = instrumentFolder().getChildFile ("short.kvp");
        const auto headerBytes = (int64_t) (reader.recordOffset + reader.dataOffset);
        std::filesystem::resize_file (path.getFullPathName().toStdString(), (uintmax_t) (headerBytes + 2 * c.fileFrames));
        if (! c.closed)
            reader.dbFile->open();

        // Ten extra frames show a write past the take, and the marker value shows frames that were
        // neither read nor cleared.
        std::vector<float> dest ((size_t) takeFrames + 10, 42.0f);
        reader.readFrames (dest.data(), 0, (uint64_t) takeFrames, 0, 0, 0, false);
        const int64_t readable = c.closed ? 0 : c.fileFrames;
        if (readable > 0)
        {
            EXPECT_FLOAT_EQ (dest[(size_t) readable - 1], frameValue (0, readable - 1)) << c.what;
        }
        // The first missing frame, one in the middle and the last one of the take.
        for (int64_t i : { readable, (readable + takeFrames) / 2, takeFrames - 1 })
            EXPECT_EQ (dest[(size_t) i], 0.0f) << c.what << ", frame " << i;
        EXPECT_EQ (dest[(size_t) takeFrames], 42.0f) << c.what << ": written past the take";
        reader.dbFile->close();
    }
}

TEST (PackedWavFile, LoopWrapsWithACrossfadeAcrossTheLoopEnd)
{
    auto reader = rampReader ("loop.kvp", 6000);
    reader.dbFile->open();
    std::vector<float> dest (100);

    // 50 frames up to the loop end at 5000 and 50 from its start at 1000 make the next position
    // 1050.
    EXPECT_EQ (reader.readFrames (dest.data(), 4950, 100, 1, 1000, 5000, true), 1050u);
    for (int k = 0; k < 50; ++k)
    {
        // The fade covers the last 441 frames before the loop end. At 4950, j is 391: the incoming
        // frame is 559 + 391 = 950, one loop length of 4000 earlier, at weight 391/441, and the
        // outgoing one has 50/441. The incoming side arrives at the loop start just as the read
        // wraps, so there is no jump.
        const int j = 4950 + k - (5000 - 441);
        const float expected = frameValue (0, 559 + j) * static_cast<float> (j) / 441.0f
                               + frameValue (0, 4950 + k) * static_cast<float> (441 - j) / 441.0f;
        EXPECT_NEAR (dest[static_cast<size_t> (k)], expected, 1e-6f) << "frame " << 4950 + k;
    }
    // Past the wrap the frames are plain again, without any fade.
    for (int k = 50; k < 100; ++k)
        EXPECT_FLOAT_EQ (dest[static_cast<size_t> (k)], frameValue (0, 1000 + k - 50)) << "after the wrap";

    // UseLoop 1 loops only with the flag; UseLoop 2 loops regardless.
    EXPECT_EQ (reader.readFrames (dest.data(), 4950, 100, 1, 1000, 5000, false), 5050u);
    EXPECT_FLOAT_EQ (dest[0], frameValue (0, 4950));
    EXPECT_FLOAT_EQ (dest[99], frameValue (0, 5049));
    EXPECT_EQ (reader.readFrames (dest.data(), 4950, 100, 2, 1000, 5000, false), 1050u);
    EXPECT_FLOAT_EQ (dest[50], frameValue (0, 1000));

    // A read ending exactly at the loop end crossfades its last frames and
    // continues at the loop start.
    EXPECT_EQ (reader.readFrames (dest.data(), 4900, 100, 1, 1000, 5000, true), 1000u);
    // Frame 4900 is 341 frames into the fade and frame 4999 is 440, so the last frame is almost
    // entirely the incoming side.
    EXPECT_NEAR (dest[0], frameValue (0, 900) * 341.0f / 441.0f + frameValue (0, 4900) * 100.0f / 441.0f, 1e-6f);
    EXPECT_NEAR (dest[99], frameValue (0, 999) * 440.0f / 441.0f + frameValue (0, 4999) / 441.0f, 1e-6f);
}

TEST (PackedWavFile, OddLoopsStayWithinTheirCount)
{
    auto reader = rampReader ("oddloop.kvp", 3000);
    reader.dbFile->open();
    std::vector<float> dest (64, 42.0f);

    // A start beyond the loop end does not wrap and writes no more than asked.
    EXPECT_EQ (reader.readFrames (dest.data(), 2500, 32, 2, 1000, 2000, true), 2532u);
    EXPECT_FLOAT_EQ (dest[32], 42.0f);

    // A loop starting within the crossfade length fades over what there is.
    std::fill (dest.begin(), dest.end(), 42.0f);
    // Ten frames up to the loop end at 2000 and ten from 100 give position 110. Index 10 is the
    // first frame after the wrap, index 20 the first that was not asked for.
    EXPECT_EQ (reader.readFrames (dest.data(), 1990, 20, 2, 100, 2000, true), 110u);
    EXPECT_FLOAT_EQ (dest[10], frameValue (0, 100));
    EXPECT_FLOAT_EQ (dest[20], 42.0f);
}

TEST (PackedWavFile, CueSlotsFollowTheCueStartAndBufferSize)
{
    // blockCount is the number of whole buffers before the cue start. A remainder above 11025
    // frames adds one to blocks, exactly 11025 does not, and slots is blocks plus one: 81920 /
    // 32768 is 2 with 16384 left, so 3 blocks and 4 slots.
    const struct { int64_t cueStart; int buffer; int blockCount; int slots; int blocks; } cases[] = {
        { 0, 32768, 0, 1, 0 },
        { 81920, 32768, 2, 4, 3 },     // remainder 16384 > 11025: one more block
        { 75536, 32768, 2, 3, 2 },     // remainder 10000
        { 32768 + 11025, 32768, 1, 2, 1 },
        { 32768 + 11026, 32768, 1, 3, 2 },
        { 20000, 32768, 0, 2, 1 },
        { 5000, 8192, 0, 1, 0 },
    };
    for (const auto& c : cases)
    {
        // Start at -1, a value no case expects, so an output that is not written fails the check.
        int32_t blockCount = -1, slots = -1;
        int blocks = -1;
        KVSample::computeCueSlots (c.cueStart, c.buffer, blockCount, slots, blocks);
        EXPECT_EQ (blockCount, c.blockCount) << c.cueStart;
        EXPECT_EQ (slots, c.slots) << c.cueStart;
        EXPECT_EQ (blocks, c.blocks) << c.cueStart;
    }
}

TEST (PackedWavFile, PreloadFillsHeadTailsAndCueBlocks)
{
    KVSample take;
    take.reader = KVPackedWavFile (fileWithBytes ("preload.kvp", recordBytes (rampFrames (0, 1000), 1, 2)));
    // The header has to be read before preload, which needs the length of the take.
    ASSERT_TRUE (take.readHeader (0));
    take.isStreamed = true;
    take.bufferFrames = 100;
    take.info.startSamplePos = 10;
    take.info.cueStartPos = 250;   // two cue blocks
    take.preload (false);

    ASSERT_TRUE (take.isLoaded);
    // The end and loop end were not set above; preload fills in the last frame, 999 of 1000.
    EXPECT_EQ (take.info.endSamplePos, 999);
    EXPECT_EQ (take.info.loopEndPos, 999);
    ASSERT_EQ (take.headBuffer.size(), 100u);
    // The head covers frames 10 to 109, and its tail repeats the frames that follow, from 110 on.
    // Cue blocks continue from there: block 1 starts at 10 + 2 * 100 = 210 and its tail at 310.
    EXPECT_FLOAT_EQ (take.headBuffer[0], frameValue (0, 10));
    EXPECT_FLOAT_EQ (take.headTail[0], frameValue (0, 110));
    EXPECT_FLOAT_EQ (take.headTail[1], frameValue (0, 111));
    EXPECT_EQ (take.info.cueBlockCount, 2);
    EXPECT_EQ (take.info.cueSlotCount, 3);
    ASSERT_EQ (take.cueBuffers.size(), 2u);
    EXPECT_FLOAT_EQ (take.cueBuffers[1][0], frameValue (0, 210));
    EXPECT_FLOAT_EQ (take.cueTails[1][0], frameValue (0, 310));
    // One head and two cue blocks of 100 frames, counted from frame 10, end at 310, where the next
    // read carries on.
    EXPECT_EQ (take.preloadEnd, 310u);
    EXPECT_EQ (take.lastReadEnd, 310u);
    // Preload must give back its use of the file.
    EXPECT_EQ (take.reader.dbFile->useCount, 0);
}

TEST (PackedWavFile, HostileCueStartDoesNotAllocateBeyondTheTake)
{
    KVSample take;
    take.reader = KVPackedWavFile (fileWithBytes ("cuehostile.kvp", recordBytes (rampFrames (0, 1000), 1, 2)));
    ASSERT_TRUE (take.readHeader (0));
    take.bufferFrames = 100;
    // 2^50 frames in buffers of 100 would ask for about 10^13 blocks. A take of 1000 frames has
    // room for ten, which is the limit checked below.
    take.info.cueStartPos = int64_t (1) << 50;
    take.preload (false);
    EXPECT_LE (take.cueBuffers.size(), 10u);
}

TEST (PackedWavFile, PurgedTakesPreloadNothing)
{
    KVSample take;
    take.reader = KVPackedWavFile (fileWithBytes ("purged.kvp", recordBytes (rampFrames (0, 1000), 1, 2)));
    ASSERT_TRUE (take.readHeader (0));
    take.bufferFrames = 100;
    take.preload (true);
    // A purged take counts as loaded with an empty head, so isLoaded alone does not mean that
    // there are frames to play.
    EXPECT_TRUE (take.isLoaded);
    EXPECT_TRUE (take.headBuffer.empty());
    EXPECT_EQ (take.headState.load(), 1);
    EXPECT_EQ (take.preloadEnd, 0u);
}

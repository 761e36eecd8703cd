#include "engine/KVPackedWavFile.h"
#include "engine/KVPcmConverter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{
using Unpacker = KVPcmConverter::Unpacker;

/** A sample the plain way: the value's bytes, least significant first, read
    as a signed integer and scaled to [-1, 1). */
float referenceSample (const unsigned char* p, int width)
{
    int32_t value = 0;
    for (int b = width - 1; b >= 0; --b)
        value = value * 256 + p[b];
    const int32_t range = width == 2 ? 1 << 15 : 1 << 23;
    if (value >= range)
        value -= 2 * range;
    return static_cast<float> (static_cast<double> (value) / range);
}

/** PCM that holds the edge values of its width (0, +-1, the largest and the
    most negative) among seeded random ones, so every run is the same. */
std::vector<unsigned char> edgeAndRandomPcm (int width, size_t samples)
{
    const std::vector<int32_t> edges = width == 2 ? std::vector<int32_t> { 0, 1, -1, 0x7FFF, -0x8000, 0x00FF, -0x0100 }
                                                  : std::vector<int32_t> { 0, 1, -1, 0x7FFFFF, -0x800000, 0x00FFFF, -0x010000, 0x0080, 0x8000 };
    std::mt19937 random (1234u + static_cast<unsigned> (width));
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i < samples; ++i)
    {
        const auto value = i < 3 * edges.size() ? edges[i % edges.size()] : static_cast<int32_t> (random());
        for (int b = 0; b < width; ++b)
            bytes.push_back (static_cast<unsigned char> ((static_cast<uint32_t> (value) >> (8 * b)) & 0xFF));
    }
    return bytes;
}

/** Memory whose last byte lies just before a page the process may not
    touch: a conversion that reads beyond the samples it was given stops
    the test there. */
class GuardedBytes
{
public:
    GuardedBytes()
    {
        page = static_cast<size_t> (sysconf (_SC_PAGESIZE));
        base = static_cast<unsigned char*> (mmap (nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        mprotect (base + page, page, PROT_NONE);
    }
    ~GuardedBytes() { munmap (base, 2 * page); }
    GuardedBytes (const GuardedBytes&) = delete;
    GuardedBytes& operator= (const GuardedBytes&) = delete;

    /** The bytes copied so that they end at the guard page. */
    const unsigned char* place (const unsigned char* bytes, size_t size)
    {
        auto* at = base + page - size;
        std::memcpy (at, bytes, size);
        return at;
    }

    size_t page = 0;
    unsigned char* base = nullptr;
};

std::string nameOf (Unpacker unpacker)
{
    return unpacker == Unpacker::ssse3 ? "ssse3" : unpacker == Unpacker::sse2 ? "sse2" : "portable";
}

std::vector<Unpacker> availableUnpackers()
{
    std::vector<Unpacker> found;
    for (auto u : { Unpacker::portable, Unpacker::sse2, Unpacker::ssse3 })
        if (KVPcmConverter::isAvailable (u))
            found.push_back (u);
    return found;
}

/** Converts samples [0, count) of pcm, placed against the guard page after
    skipping `offset` samples of the run, and checks every float to the bit
    against the reference and that nothing past count was written. */
template <typename Convert>
void expectMatchesReference (GuardedBytes& guarded, const std::vector<unsigned char>& pcm, int width, size_t offset,
                             size_t count, size_t destShift, Convert&& convert, const std::string& what)
{
    const auto* run = guarded.place (pcm.data() + offset * static_cast<size_t> (width), count * static_cast<size_t> (width));
    constexpr float untouched = 12345.0f;
    std::vector<float> dest (count + destShift + 4, untouched);
    convert (run, dest.data() + destShift, count);

    for (size_t i = 0; i < count; ++i)
    {
        const float expected = referenceSample (pcm.data() + (offset + i) * static_cast<size_t> (width), width);
        const float got = dest[destShift + i];
        ASSERT_EQ (0, std::memcmp (&got, &expected, sizeof (float)))
            << what << ": sample " << i << " of " << count << " from sample " << offset << " gave " << got << " not " << expected;
    }
    for (size_t i = 0; i < destShift; ++i)
        ASSERT_EQ (dest[i], untouched) << what << ": wrote before its destination";
    for (size_t i = destShift + count; i < dest.size(); ++i)
        ASSERT_EQ (dest[i], untouched) << what << ": wrote past sample " << count;
}

constexpr size_t longestRun = 70;   // every tail length after several vector steps
} // namespace

TEST (PcmConverter, EveryUnpackerGivesTheReferenceFloatsForEveryLengthAndStart)
{
    // Disk reads convert runs of any length from any byte of the chunk
    // buffer: each length, starting at each sample within two steps of the
    // vector loops, into destinations at each float within a vector, and
    // ending at a page no read may touch; 24-bit samples with each unpacker,
    // 16-bit samples with their one loop.
    GuardedBytes guarded;
    const auto pcm24 = edgeAndRandomPcm (3, longestRun + 16);
    const auto pcm16 = edgeAndRandomPcm (2, longestRun + 16);
    for (size_t offset = 0; offset < 16; ++offset)
        for (size_t count = 0; count <= longestRun; ++count)
            for (size_t destShift : { size_t { 0 }, size_t { 1 }, size_t { 3 } })
            {
                const auto where = ", offset " + std::to_string (offset);
                for (auto unpacker : availableUnpackers())
                    expectMatchesReference (guarded, pcm24, 3, offset, count, destShift,
                                            [unpacker] (const unsigned char* b, float* d, size_t n)
                                            { KVPcmConverter::convert24 (b, d, n, unpacker); },
                                            nameOf (unpacker) + where);
                expectMatchesReference (guarded, pcm16, 2, offset, count, destShift, KVPcmConverter::convert16, "16-bit" + where);
            }
}

TEST (PcmConverter, TheReaderConvertsBothWidthsAsTheReference)
{
    // What the packed file reader uses, for both widths, over the edge
    // values and long random runs (a chunk's worth, odd lengths included).
    GuardedBytes guarded;
    for (int width : { 2, 3 })
    {
        const auto pcm = edgeAndRandomPcm (width, guarded.page / 3);
        for (size_t offset : { 0u, 1u, 5u })
            for (size_t count : std::vector<size_t> { 0, 1, 2, 7, 9, 10, 11, 63, 64, 65, guarded.page / 3 - 5 })
                expectMatchesReference (guarded, pcm, width, offset, count, 1,
                                        [width] (const unsigned char* b, float* d, size_t n)
                                        { KVPackedWavFile::convert (b, d, n, width == 2); },
                                        std::to_string (8 * width) + "-bit, offset " + std::to_string (offset));
    }
}

TEST (PcmConverter, TheFastestUnpackerIsOneThisProcessorRuns)
{
    const auto fastest = KVPcmConverter::fastest();
    EXPECT_TRUE (KVPcmConverter::isAvailable (fastest));
    EXPECT_TRUE (KVPcmConverter::isAvailable (Unpacker::portable));
#if defined(__x86_64__)
    // Every x86-64 has SSE2; the build asks for nothing beyond it.
    EXPECT_NE (fastest, Unpacker::portable);
#endif
}

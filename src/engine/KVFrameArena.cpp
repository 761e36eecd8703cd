#include "engine/KVFrameArena.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#if ! defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace
{
// Blocks start on cache lines, as heap blocks of this size would.
constexpr std::size_t frameArenaAlignment = 64;
// The size of a huge page on the systems that have them: a chunk is a whole
// number of them and starts on one.
constexpr std::size_t frameArenaHugePage = std::size_t { 2 } << 20;

std::size_t roundUpTo (std::size_t value, std::size_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}
} // namespace

KVFrameArena::KVFrameArena (std::size_t bytesPerChunk) : chunkBytes (roundUpTo (bytesPerChunk, frameArenaHugePage))
{
}

KVFrameArena::~KVFrameArena()
{
    releaseUnusedTail();
}

KVFrameArena::Slice KVFrameArena::allocateAlone (std::size_t floats)
{
    auto frames = std::make_shared<std::vector<float>> (floats, 0.0f);
    float* first = frames->data();
    return { first, KVFrameBlock (std::shared_ptr<const float> (frames, first), floats) };
}

KVFrameArena::Slice KVFrameArena::allocate (std::size_t floats)
{
    if (chunkBytes == 0 || floats == 0 || floats > ~std::size_t { 0 } / (2 * sizeof (float)))
        return allocateAlone (floats);
    const std::size_t bytes = roundUpTo (floats * sizeof (float), frameArenaAlignment);

    if (chunk == nullptr || chunkSize - used < bytes)
    {
        releaseUnusedTail();
        // A block larger than a chunk gets a chunk of its own size.
        if (! mapChunk (std::max (chunkBytes, roundUpTo (bytes, frameArenaHugePage))))
            return allocateAlone (floats);
    }

    auto* first = reinterpret_cast<float*> (static_cast<char*> (chunk.get()) + used);
    used += bytes;
    return { first, KVFrameBlock (std::shared_ptr<const float> (chunk, first), floats) };
}

#if defined(_WIN32)
bool KVFrameArena::mapChunk (std::size_t)
{
    return false;
}

void KVFrameArena::releaseUnusedTail()
{
    chunk.reset();
}
#else
bool KVFrameArena::mapChunk (std::size_t bytes)
{
    chunk.reset();
    chunkSize = 0;
    used = 0;

    // A private anonymous mapping reads as zeros and is faulted in when first
    // written. Mapped one huge page larger, it is cut to start on one, so
    // the system can give it whole huge pages: a fault per 2 MB, not per 4 kB.
    const std::size_t mapped = bytes + frameArenaHugePage;
    void* address = mmap (nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED)
        return false;

    auto* start = static_cast<char*> (address);
    auto* aligned = reinterpret_cast<char*> (roundUpTo (reinterpret_cast<std::uintptr_t> (start), frameArenaHugePage));
    if (aligned > start)
        munmap (start, static_cast<std::size_t> (aligned - start));
    const std::size_t after = static_cast<std::size_t> (start + mapped - (aligned + bytes));
    if (after > 0)
        munmap (aligned + bytes, after);

#if defined(MADV_HUGEPAGE)
    madvise (aligned, bytes, MADV_HUGEPAGE);   // only advice: without it the pages are ordinary ones
#endif

    try
    {
        chunk = std::shared_ptr<void> (aligned, [bytes] (void* p) { munmap (p, bytes); });
    }
    catch (...)
    {
        munmap (aligned, bytes);
        return false;
    }
    chunkSize = bytes;
    return true;
}

void KVFrameArena::releaseUnusedTail()
{
    // The chunk's pages beyond its last block are never written, but a huge
    // page that one block touched is resident whole: its unused part goes
    // back to the system, which splits the huge page to do so.
    if (chunk != nullptr)
    {
        const auto page = static_cast<std::size_t> (sysconf (_SC_PAGESIZE));
        const std::size_t from = roundUpTo (used, page > 0 ? page : 4096);
        if (from < chunkSize)
            madvise (static_cast<char*> (chunk.get()) + from, chunkSize - from, MADV_DONTNEED);
    }
    chunk.reset();
    chunkSize = 0;
    used = 0;
}
#endif

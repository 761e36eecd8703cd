#pragma once

#include "engine/KVFrameBlock.h"

#include <cstddef>
#include <memory>

/** Hands out the zeroed float blocks a load preloads, cut from large chunks
    of fresh memory. Each block from the heap would cost an allocation, a pass
    writing zeros the read then overwrites, and a fault for every page; a chunk
    is one mapping that reads as zeros until written, asks for huge pages where
    the system gives them, and is freed when the last block cut from it goes.
    Blocks outlive the arena. Where no chunk can be mapped, each block is an
    ordinary zeroed allocation of its own. One thread uses an arena. */
class KVFrameArena
{
public:
    /** Zeroed floats to write, and the block that shares them once written. */
    struct Slice
    {
        float* frames = nullptr;
        KVFrameBlock block;
    };

    static constexpr std::size_t defaultChunkBytes = std::size_t { 4 } << 20;

    /** chunkBytes 0: every block is allocated on its own. */
    explicit KVFrameArena (std::size_t chunkBytes = defaultChunkBytes);

    /** Gives the memory no block was cut from back to the system. */
    ~KVFrameArena();

    KVFrameArena (const KVFrameArena&) = delete;
    KVFrameArena& operator= (const KVFrameArena&) = delete;

    /** floats zeroed floats; throws std::bad_alloc when none can be had. */
    Slice allocate (std::size_t floats);

    /** floats zeroed floats in an allocation of their own. */
    static Slice allocateAlone (std::size_t floats);

private:
    bool mapChunk (std::size_t bytes);
    void releaseUnusedTail();

    std::size_t chunkBytes;
    std::shared_ptr<void> chunk;   // the chunk blocks are cut from now
    std::size_t chunkSize = 0;
    std::size_t used = 0;          // bytes of the chunk handed out
};

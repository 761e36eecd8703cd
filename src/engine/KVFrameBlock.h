#pragma once

#include <cstddef>
#include <memory>
#include <vector>

/** Float frames preloaded for a take. A database lists one recording under
    many keys, layers and cycles, so take entries that read the same frames
    share one block: copies share the frames. A block is filled before it is
    shared and only read afterwards; assigning gives it new frames of its own
    and leaves the frames others share alone.

    A block may be a slice of a larger allocation that many blocks share
    (see KVFrameArena): whatever owns the frames stays alive as long as any
    block refers to them. */
class KVFrameBlock
{
public:
    KVFrameBlock() = default;
    explicit KVFrameBlock (std::vector<float> frames);

    /** count floats from the start of frames; frames may alias a larger
        allocation that it keeps alive. */
    KVFrameBlock (std::shared_ptr<const float> frames, std::size_t count) noexcept;

    KVFrameBlock (const KVFrameBlock&) = default;
    KVFrameBlock& operator= (const KVFrameBlock&) = default;
    /** A block moved from is empty. */
    KVFrameBlock (KVFrameBlock&& other) noexcept;
    KVFrameBlock& operator= (KVFrameBlock&& other) noexcept;

    const float* data() const noexcept { return frames.get(); }
    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    float operator[] (std::size_t i) const { return frames.get()[i]; }
    const float* begin() const noexcept { return data(); }
    const float* end() const noexcept { return data() + count; }

    void assign (std::size_t count, float value);
    void assign (const float* first, const float* last);
    KVFrameBlock& operator= (std::vector<float>&& newFrames);

    /** Whether this block and other hold the same frames (not merely equal ones). */
    bool shares (const KVFrameBlock& other) const noexcept
    {
        return frames.use_count() > 0 && ! frames.owner_before (other.frames) && ! other.frames.owner_before (frames)
               && frames.get() == other.frames.get() && count == other.count;
    }

private:
    std::shared_ptr<const float> frames;   // what owns them is shared with every block cut from it
    std::size_t count = 0;
};

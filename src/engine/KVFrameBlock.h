#pragma once

#include <cstddef>
#include <memory>
#include <vector>

/** Float frames preloaded for a take. A database lists one recording under
    many keys, layers and cycles, so take entries that read the same frames
    share one block: copies share the frames. A block is filled before it is
    shared and only read afterwards; assigning gives it new frames of its own
    and leaves the frames others share alone. */
class KVFrameBlock
{
public:
    KVFrameBlock() = default;
    explicit KVFrameBlock (std::vector<float> frames);

    const float* data() const noexcept { return frames != nullptr ? frames->data() : nullptr; }
    std::size_t size() const noexcept { return frames != nullptr ? frames->size() : 0; }
    bool empty() const noexcept { return size() == 0; }
    float operator[] (std::size_t i) const { return (*frames)[i]; }
    const float* begin() const noexcept { return data(); }
    const float* end() const noexcept { return data() + size(); }

    void assign (std::size_t count, float value);
    void assign (const float* first, const float* last);
    KVFrameBlock& operator= (std::vector<float>&& newFrames);

    /** Whether this block and other hold the same frames (not merely equal ones). */
    bool shares (const KVFrameBlock& other) const noexcept { return frames != nullptr && frames == other.frames; }

private:
    std::shared_ptr<const std::vector<float>> frames;
};

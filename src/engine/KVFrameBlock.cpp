/*
 * Wraps float data in shared, read-only ownership; both assign methods build a new vector, so
 * earlier copies keep their old frames.
 */
#include "engine/KVFrameBlock.h"

#include <utility>

KVFrameBlock::KVFrameBlock (std::vector<float> newFrames)
{
    *this = std::move (newFrames);
}

KVFrameBlock::KVFrameBlock (std::shared_ptr<const float> first, std::size_t floats) noexcept
    : frames (std::move (first)), count (floats)
{
}

// Moving a plain count would leave it unchanged, so it is zeroed to match the emptied pointer.
KVFrameBlock::KVFrameBlock (KVFrameBlock&& other) noexcept
    : frames (std::move (other.frames)), count (std::exchange (other.count, 0))
{
}

KVFrameBlock& KVFrameBlock::operator= (KVFrameBlock&& other) noexcept
{
    if (this != &other)
    {
        frames = std::move (other.frames);
        count = std::exchange (other.count, 0);
    }
    return *this;
}

void KVFrameBlock::assign (std::size_t floats, float value)
{
    *this = std::vector<float> (floats, value);
}

// The range may lie in this block, since it is copied before the old frames are released.
void KVFrameBlock::assign (const float* from, const float* to)
{
    *this = std::vector<float> (from, to);
}

KVFrameBlock& KVFrameBlock::operator= (std::vector<float>&& newFrames)
{
    // If this allocation throws, the block still holds its old frames and count.
    auto owner = std::make_shared<const std::vector<float>> (std::move (newFrames));
    count = owner->size();
    // Points at the floats but keeps the whole vector alive.
    frames = std::shared_ptr<const float> (owner, owner->data());
    return *this;
}

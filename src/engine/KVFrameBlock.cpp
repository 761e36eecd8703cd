#include "engine/KVFrameBlock.h"

KVFrameBlock::KVFrameBlock (std::vector<float> newFrames)
{
    *this = std::move (newFrames);
}

void KVFrameBlock::assign (std::size_t count, float value)
{
    *this = std::vector<float> (count, value);
}

void KVFrameBlock::assign (const float* first, const float* last)
{
    *this = std::vector<float> (first, last);
}

KVFrameBlock& KVFrameBlock::operator= (std::vector<float>&& newFrames)
{
    frames = std::make_shared<const std::vector<float>> (std::move (newFrames));
    return *this;
}

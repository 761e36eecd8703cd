#include "amp/graph/AlgebraicClipModel.h"

#include <cmath>

AlgebraicClipModel::AlgebraicClipModel (float amount)
    : KVAmpCompressorBasic (1.0f, 8820), dist (amount), driveGain (driveFor (amount))
{
}

float AlgebraicClipModel::driveFor (float amount)
{
    return std::pow (1.035395f, 150.0f * amount) * 0.988592f;
}

void AlgebraicClipModel::setDist (float amount)
{
    dist = amount;
    driveGain = driveFor (amount);
}

float AlgebraicClipModel::shape (float x)
{
    const float y = x / std::pow (std::pow (std::abs (x), 2.505f) + 1.0f, 0.40096232f);
    if (std::abs (y) > 0.9999f || std::isnan (y))
        return y > 0.0f ? 0.9999f : -0.9999f;
    return y;
}

void AlgebraicClipModel::process (int n, float* x)
{
    juce::FloatVectorOperations::multiply (x, driveGain.load (std::memory_order_relaxed), n);
    for (int i = 0; i < n; ++i)
        x[i] = shape (x[i]);
}

void AlgebraicClipModel::process (int n, float* const* ch)
{
    process (n, ch[0]);
    process (n, ch[1]);
}

/*
 * Soft-clips one channel, or the first two of an array, in place.
 */
#include "amp/graph/ANModel.h"

#include <cmath>

void ANModel::process (int n, float* x)
{
    for (int i = 0; i < n; ++i)
        x[i] = x[i] / (1.0f + std::abs (x[i]));
}

void ANModel::process (int n, float* const* ch)
{
    process (n, ch[0]);
    process (n, ch[1]);
}

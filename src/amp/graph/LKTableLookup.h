#pragma once

#include "amp/graph/PivotCurve.h"

#include <algorithm>
#include <cmath>

/** Linear interpolation in a sampled curve; past either end the outermost
    segment is extended. */
inline double lkTableLookup (const LKTable& t, double x) noexcept
{
    const int n = (int) t.values.size();
    int i = (int) std::floor ((x - t.start) * t.invStep);
    i = std::max (0, std::min (i, n - 2));
    const double xi = t.start + i * t.step;
    const double xj = xi + t.step;
    return (t.values[(size_t) i] * (xj - x) + t.values[(size_t) i + 1] * (x - xi)) * t.invStep;
}

/** A curve through (0, 0) and two further pivot points, rounded at the
    inner one with the given knee half-width, sampled every 0.05. */
std::unique_ptr<LKTable> makeKneeTable (float xmax, float halfWidth, std::pair<float, float> knee,
                                        std::pair<float, float> end);

#pragma once

#include "amp/graph/AmpUtilitiesPathGenerator.h"

#include <utility>

namespace AmpUtilities
{

/** The vector family's pivot points (kept sorted by x) and its tables: the
    soft-knee limiter's gains and the overdrive transfer curves. */
class PivotPointCollection
{
public:
    PivotPointCollection (float minX, float maxX, float minY, float maxY, float kneeFactor, float step);

    /** Adds a point, sorts stably by x and rebuilds (the flag is not consulted). */
    void addPoint (const std::pair<float, float>& xy, bool update = true);
    /** Overwrites point `index`, sorts, and rebuilds only when update is set. */
    void movePoint (int index, const std::pair<float, float>& xy, bool update);

    /** Gains 10^((y - x)/20); entries past the path stay 0. */
    std::unique_ptr<LKTable> genLKTable() const;
    /** Raw y; entries past the path repeat the last value. */
    std::unique_ptr<LKTable> genLKTableV1() const;

    /** y of a knee curve at x: the root of the x cubic in [0, 1] (1.0 when
        there is none, 0.0 when the root finder fails). */
    static double solveYFromXOnCubicCurve (const CurvePath& curve, const std::pair<float, float>& startPoint, double x);

    static bool sortPoints (const PivotPoint* a, const PivotPoint* b) { return a->x < b->x; }

    const PathGenerator& getGenerator() const { return generator; }
    size_t getNumPoints() const { return points.size(); }

private:
    void sortAndMaybeRebuild (bool update);
    std::unique_ptr<LKTable> sampleTable (bool raw) const;

    std::vector<std::unique_ptr<PivotPoint>> points;
    PathGenerator generator;
    float minX, maxX, minY, maxY, kneeFactor, step;
};

} // namespace AmpUtilities

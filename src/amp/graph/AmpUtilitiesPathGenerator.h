#pragma once

#include "amp/graph/PivotCurve.h"

#include <mutex>

namespace AmpUtilities
{

/** The vector family's path: any number of knees, overlapping knees merged
    at their midpoint, knee curves solved with the Laguerre root finder. */
class PathGenerator
{
public:
    PathGenerator (float minX, float maxX, float kneeWidth);

    /** Rebuilds segments, knees and path; fewer than two points change nothing. */
    void updatePivotPoints (const std::vector<const PivotPoint*>& points);

    std::vector<CurvePath> copyPath() const;
    std::recursive_mutex& getMutex() const { return mutex; }
    const std::vector<PivotKnee>& getKnees() const { return knees; }

    float kneeWidth, kneeHalfWidth, minX, maxX;

private:
    void updatePath();

    mutable std::recursive_mutex mutex;   // guards path
    std::vector<PivotSegment> segments;
    std::vector<PivotKnee> knees;
    std::vector<CurvePath> path;
};

} // namespace AmpUtilities

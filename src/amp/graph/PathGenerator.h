#pragma once

#include "amp/graph/PivotCurve.h"

#include <list>
#include <mutex>

/** The list family's path: straight lines with one knee (the first), solved
    by Newton iteration. Used by the effects compressor and its display. */
class PathGenerator
{
public:
    PathGenerator (float minX, float maxX, float kneeWidth);

    /** Rebuilds segments, knees and path; fewer than two points change nothing. */
    void updatePivotPoints (const std::list<PivotPoint*>& points);
    void updatePath();
    /** Knee width = factor * (maxX - minX); the first knee is recomputed and clipped. */
    void setKneeFactor (float factor);

    std::vector<CurvePath> copyPath() const;
    std::recursive_mutex& getMutex() const { return mutex; }
    const std::vector<PivotKnee>& getKnees() const { return knees; }

    float kneeWidth, kneeHalfWidth, minX, maxX;

private:
    void clipFirstAndLastKnee();

    mutable std::recursive_mutex mutex;   // guards path
    std::vector<PivotSegment> segments;
    std::vector<PivotKnee> knees;
    std::vector<CurvePath> path;
};

/** The list family's collection of pivot points and its gain table. */
class PivotPointCollection
{
public:
    PivotPointCollection (float minX, float maxX, float minY, float maxY, float step, float kneeFactor);

    void addPoint (float x, float y);
    PivotPoint& getPoint (size_t index);
    void updatePivotPoints() { generator.updatePivotPoints (pointers()); }

    /** A new gain table 10^((y - x)/20) sampled over minX..maxX. */
    std::unique_ptr<LKTable> genLKTable() const;

    PathGenerator& getGenerator() { return generator; }

private:
    std::list<PivotPoint*> pointers();

    std::list<std::unique_ptr<PivotPoint>> points;
    PathGenerator generator;
    float minX, maxX, minY, maxY, step;
};

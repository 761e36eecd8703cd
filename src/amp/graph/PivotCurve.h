#pragma once

// Pieces shared by the two pivot-point curve families: points, straight
// segments, knees, the generated path and the lookup table it is sampled into.

#include <memory>
#include <vector>

struct PivotPoint
{
    float x, y;
};

struct PivotSegment
{
    float x0, y0, x1, y1, slope;
};

/** The rounded piece around an inner pivot point (xc, yc): a cubic Bézier from
    (x0, y0) to (x1, y1) with both inner control points on the pivot. */
struct PivotKnee
{
    float x0, y0, xc, yc, x1, y1, slopeIn, slopeOut;
};

/** kind 0: start at (x1, y1); 1: line to (x1, y1); 2: knee with control
    (x1, y1) ending at (x2, y2). */
struct CurvePath
{
    int kind;
    float x1, y1, x2, y2;
};

/** A sampled transfer curve: entry i belongs to x = start + i * step. */
struct LKTable
{
    std::vector<double> values;
    double start = 0.0;
    double step = 1.0;
    double invStep = 1.0;
};

namespace PivotCurve
{

/** Segments between consecutive points at least 1e-9 apart in x. */
std::vector<PivotSegment> makeSegments (const std::vector<const PivotPoint*>& points);

/** One knee per inner point (needs two segments), h = trunc(halfWidth). */
std::vector<PivotKnee> makeKnees (const std::vector<const PivotPoint*>& points,
                                  const std::vector<PivotSegment>& segments, float halfWidth);

/** The path: a start, a line to the first knee, the first maxKnees knees
    (with a line before each one that starts after the previous one ends),
    and a line to the end of the last segment; without knees one line. */
std::vector<CurvePath> buildPath (const std::vector<PivotSegment>& segments, const std::vector<PivotKnee>& knees,
                                  size_t maxKnees);

/** x and y of the knee curve at parameter s in [0, 1]. */
double bezier (double start, double control, double end, double s);

/** Entry count (int)((maxX - minX) / step) + 1 with the quotient in single precision. */
int tableSize (float minX, float maxX, float step);

/** Samples a path: gains 10^((y - x)/20) (rawValues false, unreached entries
    0) or raw y (unreached entries repeat the last). solveKnee gives y of a
    kind-2 element at x from its start point; `first` marks the element's first x. */
template <typename KneeSolver>
std::unique_ptr<LKTable> sample (const std::vector<CurvePath>& path, const PivotPoint& firstPoint,
                                 float minX, float maxX, float step, bool rawValues, KneeSolver solveKnee);

} // namespace PivotCurve

#include "amp/graph/PivotCurveSample.h"

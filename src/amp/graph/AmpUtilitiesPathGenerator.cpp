/*
 * Builds segments and knees from the pivot points, trims knees where neighbours overlap or the
 * outer ones leave the x range, then assembles the path under the mutex, from which readers take
 * copies.
 */
#include "amp/graph/AmpUtilitiesPathGenerator.h"

namespace AmpUtilities
{

PathGenerator::PathGenerator (float lo, float hi, float width)
    : kneeWidth (width), kneeHalfWidth (width * 0.5f), minX (lo), maxX (hi)
{
}

void PathGenerator::updatePivotPoints (const std::vector<const PivotPoint*>& points)
{
    if (points.size() < 2)
        return;
    segments = PivotCurve::makeSegments (points);
    knees = PivotCurve::makeKnees (points, segments, kneeHalfWidth);

    for (size_t i = 1; i < knees.size(); ++i)
    {
        auto& earlier = knees[i - 1];
        auto& later = knees[i];
        // Overlapping neighbours meet halfway: one ending at x = -18 and the next starting at -22
        // both move to -20.
        if (earlier.x1 > later.x0)
        {
            const float mx = (earlier.x1 + later.x0) / 2, my = (earlier.y1 + later.y0) / 2;
            earlier.x1 = later.x0 = mx;
            earlier.y1 = later.y0 = my;
        }
    }

    if (! knees.empty())
    {
        auto& first = knees.front();
        if (minX > first.x0)
        {
            first.x0 = minX;
            // The clipped start is put on the line of slope slopeIn through (xc, yc), so y0
            // matches the new x0.
            first.y0 = first.yc - (first.xc - minX) * first.slopeIn;
        }
        auto& last = knees.back();
        if (last.x1 > maxX)
        {
            last.x1 = maxX;
            last.y1 = (maxX - last.xc) * last.slopeOut + last.yc;
        }
    }
    updatePath();
}

void PathGenerator::updatePath()
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    path = PivotCurve::buildPath (segments, knees, knees.size());
}

std::vector<CurvePath> PathGenerator::copyPath() const
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    return path;
}

} // namespace AmpUtilities

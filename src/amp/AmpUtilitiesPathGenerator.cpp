/*
 * Turns pivot points into a drawable outline of straight segments joined by rounded knees.
 * updatePivotPoints() rebuilds both, trims knees that overlap or run past minX or maxX, then has
 * updatePath() write them as start, line and curve steps. The path is rewritten and copied under
 * one mutex, so copyPath() returns a whole outline.
 */
#include "amp/AmpUtilitiesPathGenerator.h"

namespace AmpUtilities
{

PathGenerator::PathGenerator (float lo, float hi, float width)
    : kneeWidth (width), kneeHalfWidth (width * 0.5f), minX (lo), maxX (hi)
{
}

void PathGenerator::updatePivotPoints (const std::vector<const PivotPoint*>& points)
{
    // Two points are the least that make a segment; with fewer, the previous path stays.
    if (points.size() < 2)
        return;
    segments = PivotCurve::makeSegments (points);
    knees = PivotCurve::makeKnees (points, segments, kneeHalfWidth);

    for (size_t i = 1; i < knees.size(); ++i)
    {
        auto& earlier = knees[i - 1];
        auto& later = knees[i];
        if (earlier.x1 > later.x0)
        {
            // Overlapping knees meet halfway: if one ends at x 30 and the next starts at 20, both
            // get 25.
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
            // Follows the incoming slope back from the corner, so the trimmed knee still starts on
            // its line.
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
    path.clear();
    if (segments.empty())
        return;
    path.push_back ({ 0, segments.front().x0, segments.front().y0, 0, 0 });
    if (knees.empty())
    {
        path.push_back ({ 1, segments.front().x1, segments.front().y1, 0, 0 });
        return;
    }
    path.push_back ({ 1, knees.front().x0, knees.front().y0, 0, 0 });
    for (size_t k = 0; k < knees.size(); ++k)
    {
        const auto& knee = knees[k];
        if (k > 0 && knee.x0 > knees[k - 1].x1)
            path.push_back ({ 1, knee.x0, knee.y0, 0, 0 });
        // A knee trimmed to zero width has no curve to draw.
        if (knee.x1 != knee.x0)
            path.push_back ({ 2, knee.xc, knee.yc, knee.x1, knee.y1 });
    }
    path.push_back ({ 1, segments.back().x1, segments.back().y1, 0, 0 });
}

std::vector<CurvePath> PathGenerator::copyPath() const
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    return path;
}

} // namespace AmpUtilities

/*
 * Builds the geometry of a pivot curve in stages: points give sloped segments, neighbouring
 * segments give knees, and both are flattened into a path of start, line and knee elements. The
 * functions keep no state and rely on points coming in ascending x.
 */
#include "amp/graph/PivotCurve.h"

namespace PivotCurve
{

std::vector<PivotSegment> makeSegments (const std::vector<const PivotPoint*>& points)
{
    std::vector<PivotSegment> segments;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const auto& p = *points[i - 1];
        const auto& q = *points[i];
        const float dx = q.x - p.x;
        // Keeps the slope from being divided by a zero or tiny dx; a pair running backwards in x
        // is dropped too.
        if ((double) dx > 1e-9)
            segments.push_back ({ p.x, p.y, q.x, q.y, (q.y - p.y) / dx });
    }
    return segments;
}

std::vector<PivotKnee> makeKnees (const std::vector<const PivotPoint*>& points,
                                  const std::vector<PivotSegment>& segments, float halfWidth)
{
    std::vector<PivotKnee> knees;
    if (segments.size() < 2)
        return knees;
    // A half width of 3.75 gives 3. Below 1 it gives 0, and buildPath then leaves out the curve,
    // so the corner stays sharp.
    const float h = (float) (int) halfWidth;
    for (size_t i = 1; i < segments.size(); ++i)
    {
        const auto& c = *points[i];
        const float s1 = segments[i - 1].slope, s2 = segments[i].slope;
        knees.push_back ({ c.x - h, c.y - s1 * h, c.x, c.y, c.x + h, c.y + s2 * h, s1, s2 });
    }
    return knees;
}

std::vector<CurvePath> buildPath (const std::vector<PivotSegment>& segments, const std::vector<PivotKnee>& knees,
                                  size_t maxKnees)
{
    std::vector<CurvePath> path;
    if (segments.empty())
        return path;
    path.push_back ({ 0, segments.front().x0, segments.front().y0, 0, 0 });
    if (knees.empty())
    {
        path.push_back ({ 1, segments.front().x1, segments.front().y1, 0, 0 });
        return path;
    }
    path.push_back ({ 1, knees.front().x0, knees.front().y0, 0, 0 });
    for (size_t k = 0; k < knees.size() && k < maxKnees; ++k)
    {
        const auto& knee = knees[k];
        if (k > 0 && knee.x0 > knees[k - 1].x1)
            path.push_back ({ 1, knee.x0, knee.y0, 0, 0 });
        if (knee.x1 != knee.x0)
            path.push_back ({ 2, knee.xc, knee.yc, knee.x1, knee.y1 });
    }
    // Starts where the last drawn knee ended, so corners beyond maxKnees are cut straight.
    path.push_back ({ 1, segments.back().x1, segments.back().y1, 0, 0 });
    return path;
}

double bezier (double start, double control, double end, double s)
{
    const double t = 1.0 - s;
    // At s = 0.5 the weights of start, control and end are 0.125, 0.75 and 0.125.
    return t * t * t * start + 3.0 * t * t * s * control + 3.0 * t * s * s * control + s * s * s * end;
}

int tableSize (float minX, float maxX, float step)
{
    // A range of -60 to 0 with step 0.5 gives 121 entries, both ends included.
    return (int) ((maxX - minX) / step) + 1;
}

} // namespace PivotCurve

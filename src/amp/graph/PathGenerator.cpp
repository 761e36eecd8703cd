/*
 * Turns a list of pivot points into a path with one rounded knee and samples that path into a gain
 * table. updatePivotPoints derives segments, then knees, clips the outer knees to minX..maxX and
 * publishes the path; setKneeFactor reshapes the first knee from its stored pivot and slopes and
 * publishes again. Adding or moving a point leaves the path as it was until updatePivotPoints
 * runs. Readers take a copy of the path under the mutex.
 */
#include "amp/graph/PathGenerator.h"

#include <cmath>

PathGenerator::PathGenerator (float lo, float hi, float width)
    : kneeWidth (width), kneeHalfWidth (width * 0.5f), minX (lo), maxX (hi)
{
}

void PathGenerator::updatePivotPoints (const std::list<PivotPoint*>& points)
{
    if (points.size() < 2)
        return;
    std::vector<const PivotPoint*> ordered (points.begin(), points.end());
    segments = PivotCurve::makeSegments (ordered);
    knees = PivotCurve::makeKnees (ordered, segments, kneeHalfWidth);
    clipFirstAndLastKnee();
    updatePath();
}

void PathGenerator::clipFirstAndLastKnee()
{
    if (knees.empty())
        return;
    auto& first = knees.front();
    // With minX -60, width 8 and a pivot at -58, the knee -62..-54 becomes -60..-52. Both y values
    // are recomputed from the pivot and the slopes, so the ends stay on the adjoining lines.
    if (minX > first.x0)
    {
        // The knee keeps its full width and shifts right.
        first.x0 = minX;
        first.y0 = first.yc - (first.xc - minX) * first.slopeIn;
        first.x1 = minX + kneeWidth;
        first.y1 = (minX + kneeWidth - first.xc) * first.slopeOut + first.yc;
    }
    auto& last = knees.back();
    if (last.x1 > maxX)
    {
        last.x1 = maxX;
        last.y1 = (maxX - last.xc) * last.slopeOut + last.yc;
        last.x0 = maxX - kneeWidth;
        last.y0 = last.yc - (last.xc - last.x0) * last.slopeIn;
    }
}

void PathGenerator::setKneeFactor (float factor)
{
    kneeWidth = factor * (maxX - minX);
    kneeHalfWidth = kneeWidth * 0.5f;
    if (! knees.empty())
    {
        auto& k = knees.front();
        // Truncated as in makeKnees: a half width of 7.9 gives 7.
        const float h = (float) (int) kneeHalfWidth;
        k.x0 = k.xc - h;
        k.y0 = k.yc - k.slopeIn * h;
        k.x1 = k.xc + h;
        k.y1 = k.yc + k.slopeOut * h;
        clipFirstAndLastKnee();
    }
    updatePath();
}

void PathGenerator::updatePath()
{
    // Only the first knee is drawn: this family serves three-point curves.
    std::lock_guard<std::recursive_mutex> lock (mutex);
    path = PivotCurve::buildPath (segments, knees, 1);
}

std::vector<CurvePath> PathGenerator::copyPath() const
{
    std::lock_guard<std::recursive_mutex> lock (mutex);
    return path;
}

PivotPointCollection::PivotPointCollection (float lo, float hi, float loY, float hiY, float stepIn, float kneeFactor)
    : generator (lo, hi, kneeFactor * (hi - lo)), minX (lo), maxX (hi), minY (loY), maxY (hiY), step (stepIn)
{
}

void PivotPointCollection::addPoint (float x, float y)
{
    points.push_back (std::make_unique<PivotPoint> (PivotPoint { x, y }));
}

PivotPoint& PivotPointCollection::getPoint (size_t index)
{
    auto it = points.begin();
    std::advance (it, (long) index);
    return **it;
}

std::list<PivotPoint*> PivotPointCollection::pointers()
{
    std::list<PivotPoint*> result;
    for (auto& p : points)
        result.push_back (p.get());
    return result;
}

std::unique_ptr<LKTable> PivotPointCollection::genLKTable() const
{
    if (points.empty())
        return std::make_unique<LKTable>();
    // copyPath locks the same mutex again, which works because it is recursive.
    std::lock_guard<std::recursive_mutex> lock (generator.getMutex());
    const auto path = generator.copyPath();

    // Newton on the knee cubic, warm-started from the previous x's solution.
    double s = 0.001;
    auto solve = [&s] (const CurvePath& e, float sx, float sy, double x, bool first) {
        if (first)
            s = 0.001;
        const double start = s;
        // Newton looks for the s at which the knee's x equals the wanted x. Shifted by sx and
        // divided by the knee's width, that is s^3 - B(s^2 - s) + H = 0. For a knee from -4 to 4
        // with its pivot at 0, x = 0 gives B = 1.5, H = -0.5 and s = 0.5.
        const double A = 1.0 / ((double) e.x2 - sx);
        const double B = 3.0 * ((double) e.x1 - sx) * A;
        const double H = ((double) sx - x) * A;
        bool converged = false;
        for (int i = 0; i < 10 && ! converged; ++i)
        {
            const double g = s * s * s - B * (s * s - s) + H;
            const double dg = 3.0 * s * s - B * (2.0 * s - 1.0);
            const double next = s - g / dg;
            converged = std::abs (next - s) < 0.001 * s;
            s = next;
        }
        // A failed iterate is dropped: this x uses the last accepted s, and the next x starts from
        // it.
        if (! converged)
            s = start;
        return PivotCurve::bezier (sy, e.y1, e.y2, s);
    };
    return PivotCurve::sample (path, *points.front(), minX, maxX, step, false, solve);
}

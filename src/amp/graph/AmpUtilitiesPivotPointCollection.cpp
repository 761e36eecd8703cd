/*
 * Keeps pivot points in x order and turns them into sampled tables. An edit sorts the points and,
 * when a rebuild is due, hands them to the generator, which remakes its path. A table is then
 * sampled from a copy of that path, with a Laguerre solver finding y on the knee curves. After a
 * move without update the generator keeps its former path until a later edit rebuilds it.
 */
#include "amp/graph/AmpUtilitiesPivotPointCollection.h"
#include "amp/graph/DspRootFinder.h"

#include <algorithm>
#include <stdexcept>

namespace AmpUtilities
{

PivotPointCollection::PivotPointCollection (float lo, float hi, float loY, float hiY, float factor, float stepIn)
    : generator (lo, hi, factor * (hi - lo)), minX (lo), maxX (hi), minY (loY), maxY (hiY), kneeFactor (factor), step (stepIn)
{
}

void PivotPointCollection::addPoint (const std::pair<float, float>& xy, bool)
{
    points.push_back (std::make_unique<PivotPoint> (PivotPoint { xy.first, xy.second }));
    sortAndMaybeRebuild (true);
}

void PivotPointCollection::movePoint (int index, const std::pair<float, float>& xy, bool update)
{
    // The index is a position in the current x order, so after a move it can name another point; a
    // negative one becomes a huge unsigned value and at() throws.
    auto& p = *points.at ((size_t) (unsigned) index);
    p.x = xy.first;
    p.y = xy.second;
    sortAndMaybeRebuild (update);
}

void PivotPointCollection::sortAndMaybeRebuild (bool update)
{
    std::stable_sort (points.begin(), points.end(),
                      [] (const auto& a, const auto& b) { return sortPoints (a.get(), b.get()); });
    if (! update)
        return;
    std::vector<const PivotPoint*> ordered;
    for (auto& p : points)
        ordered.push_back (p.get());
    generator.updatePivotPoints (ordered);
}

double PivotPointCollection::solveYFromXOnCubicCurve (const CurvePath& curve, const std::pair<float, float>& start, double x)
{
    using Dsp::complex_t;
    const double sx = start.first, sy = start.second;
    const double cx = curve.x1, ex = curve.x2;
    // With both inner control points at cx, the Bezier x(t) - x has these coefficients, lowest
    // power first: sx = 0, cx = 1, ex = 2 and x = 1 give -1, 3, -3, 2, with a root at t = 0.5.
    const complex_t coef[4] = { sx - x, 3.0 * (cx - sx), 3.0 * (sx - cx), ex - sx };
    complex_t deflated[4] = { coef[0], coef[1], coef[2], coef[3] };
    complex_t roots[3];
    int iterations = 0;
    try
    {
        for (int j = 2; j >= 0; --j)
        {
            complex_t r = 0.0;
            Dsp::RootFinderBase::laguerre (j + 1, deflated, r, iterations);
            if (std::abs (r.imag()) <= 2e-30 * std::abs (r.real()))
                r = complex_t (r.real(), 0.0);
            roots[j] = r;
            // Synthetic division takes the found root out, so the next pass solves a polynomial
            // one degree lower.
            complex_t b = deflated[j + 1];
            for (int jj = j; jj >= 0; --jj)
            {
                const complex_t c = deflated[jj];
                deflated[jj] = b;
                b = r * b + c;
            }
        }
        // The divisions accumulate rounding error, so each root is refined against the undivided
        // cubic.
        for (auto& r : roots)
            Dsp::RootFinderBase::laguerre (3, coef, r, iterations);
    }
    catch (const std::logic_error&)
    {
        return 0.0;
    }

    // Insertion sort by imaginary part, largest first; equal parts keep their order.
    for (int i = 1; i < 3; ++i)
        for (int k = i; k > 0 && roots[k].imag() > roots[k - 1].imag(); --k)
            std::swap (roots[k], roots[k - 1]);

    for (const auto& r : roots)
        if (r.imag() <= 1e-10 && r.real() >= 0.0 && r.real() <= 1.0)
            return PivotCurve::bezier (sy, curve.y1, curve.y2, r.real());
    return 1.0;
}

std::unique_ptr<LKTable> PivotPointCollection::sampleTable (bool raw) const
{
    if (points.empty())
        return std::make_unique<LKTable>();
    // copyPath() locks this mutex again on the same thread, which only a recursive mutex allows.
    std::lock_guard<std::recursive_mutex> lock (generator.getMutex());
    const auto path = generator.copyPath();
    auto solve = [] (const CurvePath& e, float sx, float sy, double x, bool) {
        return solveYFromXOnCubicCurve (e, { sx, sy }, x);
    };
    return PivotCurve::sample (path, *points.front(), minX, maxX, step, raw, solve);
}

std::unique_ptr<LKTable> PivotPointCollection::genLKTable() const { return sampleTable (false); }
std::unique_ptr<LKTable> PivotPointCollection::genLKTableV1() const { return sampleTable (true); }

} // namespace AmpUtilities

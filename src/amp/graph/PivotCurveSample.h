/*
 * Walks a path once from left to right and writes one table entry per step of x. The position x
 * and the table index advance together across elements, while px and py hold the end of the
 * previous element, where the next one starts. Lines are evaluated here; knees are left to the
 * caller's solver, which may carry state from one x to the next.
 */
#pragma once

// The table walk shared by both pivot-point curve families (included by PivotCurve.h).

#include <cmath>

namespace PivotCurve
{

template <typename KneeSolver>
std::unique_ptr<LKTable> sample (const std::vector<CurvePath>& path, const PivotPoint& firstPoint,
                                 float minX, float maxX, float step, bool rawValues, KneeSolver solveKnee)
{
    auto table = std::make_unique<LKTable>();
    const int count = tableSize (minX, maxX, step);
    // A negative count has to be clamped before the cast, which would turn it into a huge size.
    table->values.assign ((size_t) std::max (count, 0), 0.0);
    table->start = minX;
    table->step = step;
    table->invStep = 1.0 / (double) step;
    if (count <= 0)
        return table;

    auto entryFor = [rawValues] (double y, double x) {
        if (rawValues)
            return y;
        // y 6 dB below x gives 10^-0.3, about 0.501; a drop of 100 dB or more counts as silence.
        const double d = y - x;
        return d > -100.0 ? std::pow (10.0, 0.05 * d) : 0.0;
    };

    if (rawValues)
        table->values[0] = firstPoint.y;
    else
    {
        // Entry 0 comes from the first point itself, so the walk below starts one step further on
        // at index 1.
        const float d = firstPoint.y - firstPoint.x;
        table->values[0] = d > -100.0f ? (double) std::pow (10.0f, 0.05f * d) : 0.0;
    }
    if (path.empty())
        return table;

    double x = (double) minX + (double) step;
    int index = 1;
    float px = firstPoint.x, py = firstPoint.y;
    for (const auto& element : path)
    {
        if (! (x <= maxX) || index >= count)
            break;
        if (element.kind == 1)
        {
            const float ux = element.x1, uy = element.y1;
            if (std::abs (ux - px) >= 1e-10f)
            {
                const float slope = (uy - py) / (ux - px);
                // x is a running sum and can land a hair past the line's end; the tolerance keeps
                // such a sample on this line.
                while (x - ux < 1e-6 && index < count)
                {
                    const double y = (x - px) * slope + py;
                    table->values[(size_t) index++] = entryFor (y, x);
                    x += step;
                }
            }
            px = ux;
            py = uy;
        }
        else if (element.kind == 2)
        {
            const float ux = element.x2, uy = element.y2;
            bool first = true;
            while (x <= ux && index < count)
            {
                const double y = solveKnee (element, px, py, x, first);
                first = false;
                table->values[(size_t) index++] = entryFor (y, x);
                x += step;
            }
            // Moves on even if no x fell inside the knee, so the next line still gets its true
            // start and slope.
            px = ux;
            py = uy;
        }
    }

    if (rawValues && index < count)
        for (int i = index; i < count; ++i)
            table->values[(size_t) i] = table->values[(size_t) (index - 1)];
    return table;
}

} // namespace PivotCurve

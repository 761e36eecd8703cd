/*
 * Looks up a value in a regular 3D grid by blending the eight corners of the cell around a point.
 * The constructor derives steps and coordinates, interpolate locates the cell per axis, and
 * moveCell runs only when the point has left the cached one. Lookups change that cache, so one
 * instance must not serve two threads at once.
 */
#include "amp/graph/triodecc_d3_interpolator.h"

#include <algorithm>
#include <cmath>

triodecc_d3_interpolator::triodecc_d3_interpolator (const std::array<int, 3>& n, const std::array<float, 6>& ranges,
                                                    std::shared_ptr<const std::vector<float>> values)
    : sizes (n), grid (std::move (values))
{
    for (size_t k = 0; k < 3; ++k)
    {
        start[k] = ranges[2 * k];
        end[k] = ranges[2 * k + 1];
        // Six points over 0 to 10 give five steps of 2; a single point would divide by zero.
        step[k] = (end[k] - start[k]) / (float) (sizes[k] - 1);
        invStep[k] = 1.0f / step[k];
        coords[k].resize ((size_t) sizes[k]);
        for (int i = 0; i < sizes[k]; ++i)
            coords[k][(size_t) i] = start[k] + (float) i * step[k];
    }
    invVolume = 1.0 / (double) (step[0] * step[1] * step[2]);
    resetCache();
}

triodecc_d3_interpolator::triodecc_d3_interpolator (const triodecc_d3_interpolator& o)
    : start (o.start), end (o.end), step (o.step), invVolume (o.invVolume), invStep (o.invStep),
      coords (o.coords), sizes (o.sizes), grid (o.grid)
{
    resetCache();
}

void triodecc_d3_interpolator::resetCache()
{
    // Reads start and step, so both must be set before this runs.
    for (size_t k = 0; k < 3; ++k)
    {
        cellIndex[k] = 0;
        cellLower[k] = start[k];
        cellUpper[k] = (double) start[k] + (double) step[k];
    }
}

void triodecc_d3_interpolator::moveCell (size_t k, double x)
{
    int i = (int) std::floor (invStep[k] * (x - start[k]));
    // With six points over 0 to 10, x = 10 yields index 5; clamping to 4 keeps the upper corner in
    // the grid. Points outside are extrapolated from the edge cell.
    i = std::clamp (i, 0, sizes[k] - 2);
    cellIndex[k] = i;
    cellLower[k] = coords[k][(size_t) i];
    cellUpper[k] = coords[k][(size_t) i + 1];
}

double triodecc_d3_interpolator::interpolate (double u, double t, double g)
{
    double w[3][2];
    // The distance to the upper edge weights the lower corner and the other way round, so the
    // nearer corner counts more.
    locate (0, u, w[0][1], w[0][0]);
    locate (1, t, w[1][1], w[1][0]);
    locate (2, g, w[2][1], w[2][0]);
    const auto& v = *grid;
    const size_t n1 = (size_t) sizes[1], n2 = (size_t) sizes[2];
    double sum = 0.0;
    for (int d0 = 0; d0 < 2; ++d0)
        for (int d1 = 0; d1 < 2; ++d1)
        {
            // Axis 2 varies fastest: with n1 = 3 and n2 = 4, cell (1, 2, 1) starts at (1 * 3 + 2)
            // * 4 + 1 = 21.
            const size_t row = (((size_t) cellIndex[0] + (size_t) d0) * n1 + (size_t) cellIndex[1] + (size_t) d1) * n2
                               + (size_t) cellIndex[2];
            const double w01 = w[0][d0] * w[1][d1];
            sum += (double) v[row] * w01 * w[2][0] + (double) v[row + 1] * w01 * w[2][1];
        }
    // The weights are plain distances whose products add up to the cell volume, hence the
    // division.
    return invVolume * sum;
}

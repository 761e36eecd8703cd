#pragma once

#include <array>
#include <memory>
#include <vector>

/** One loaded table region: a regular grid over (a_k, a_p, a_g) with
    trilinear interpolation. Copies share the grid and keep their own cell
    cache, so each stage instance can look up without locking. */
class triodecc_d3_interpolator
{
public:
    /** sizes N0..N2 (each >= 2), ranges start/end per axis, N0 N1 N2 values. */
    triodecc_d3_interpolator (const std::array<int, 3>& sizes, const std::array<float, 6>& ranges,
                              std::shared_ptr<const std::vector<float>> grid);
    triodecc_d3_interpolator (const triodecc_d3_interpolator& other);

    double interpolate (double u, double t, double g);

    float getStart (int axis) const { return start[(size_t) axis]; }
    float getEnd (int axis) const { return end[(size_t) axis]; }
    float getStep (int axis) const { return step[(size_t) axis]; }
    int getSize (int axis) const { return sizes[(size_t) axis]; }
    int getCachedIndex (int axis) const { return cellIndex[(size_t) axis]; }

private:
    void resetCache();
    /** The cell of axis holding x (the cached one while x stays in it) and
        x's distances to its lower and upper edge. */
    void locate (int axis, double x, double& lo, double& hi)
    {
        const auto k = (size_t) axis;
        if (x < cellLower[k] || x > cellUpper[k])
            moveCell (k, x);
        hi = cellUpper[k] - x;
        lo = x - cellLower[k];
    }
    void moveCell (size_t axis, double x);

    std::array<float, 3> start, end, step;
    double invVolume;
    std::array<int, 3> cellIndex;
    std::array<double, 3> cellLower, cellUpper;
    std::array<float, 3> invStep;
    std::array<std::vector<float>, 3> coords;
    std::array<int, 3> sizes;
    std::shared_ptr<const std::vector<float>> grid;   // shared by copies
};

/*
 * Refines one root estimate by Laguerre steps, evaluating the polynomial and its derivatives at x
 * in each round and stopping once the value is within rounding error or the step no longer changes
 * x.
 */
#include "amp/graph/DspRootFinder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Dsp
{

void RootFinderBase::laguerre (int degree, const complex_t* coef, complex_t& x, int& iterations)
{
    constexpr double EPS = 2.220446049250313e-16;
    constexpr int maxIterations = 80;
    static const double frac[] = { 0.0, 0.5, 0.25, 0.75, 0.13, 0.38, 0.62, 0.88, 1.0 };
    const int m = degree;

    for (int iter = 1; iter <= maxIterations; ++iter)
    {
        iterations = iter;
        complex_t b = coef[m];
        double err = std::abs (b);
        complex_t d = 0.0, f = 0.0;
        const double abx = std::abs (x);
        for (int j = m - 1; j >= 0; --j)
        {
            // Horner's scheme for p''/2, p' and p; the order matters because each line needs the
            // previous value of the next. For x^2 - 1 at x = 2 it ends with f = 1, d = 4, b = 3.
            f = x * f + d;
            d = x * d + b;
            b = x * b + coef[j];
            err = std::abs (b) + abx * err;
        }
        if (std::abs (b) <= err * EPS)
            return;

        const complex_t g = d / b;
        const complex_t g2 = g * g;
        const complex_t h = g2 - 2.0 * f / b;
        const complex_t sq = std::sqrt ((double) (m - 1) * ((double) m * h - g2));
        complex_t gp = g + sq;
        const complex_t gm = g - sq;
        const double abp = std::abs (gp), abm = std::abs (gm);
        // The larger denominator gives the smaller step and avoids cancellation.
        if (abp < abm)
            gp = gm;
        const complex_t dx = std::max (abp, abm) > 0.0 ? (double) m / gp
                                                       : std::polar (1.0 + abx, (double) iter);
        const complex_t x1 = x - dx;
        if (x == x1)
            return;
        // Every tenth step is scaled by a fraction, 0.5 at iteration 10, to break limit cycles.
        if (iter % 10 != 0)
            x = x1;
        else
            x -= frac[iter / 10] * dx;
    }
    throw std::logic_error ("laguerre failed");
}

} // namespace Dsp

/*
 * Counts grid points including both ends, rounding away float error in the division: 0 to 1 by 0.1
 * gives 11.
 */
#include "amp/graph/wdf_variables_ranges_of_triodecc.h"

#include <cmath>

int wdf_variables_ranges_of_triodecc::count (int axis) const
{
    const float start = axis == 0 ? start0 : axis == 1 ? start1 : start2;
    const float end = axis == 0 ? end0 : axis == 1 ? end1 : end2;
    const float step = axis == 0 ? step0 : axis == 1 ? step1 : step2;
    return (int) std::round ((end - start) / step) + 1;
}

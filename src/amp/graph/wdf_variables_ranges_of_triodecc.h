#pragma once

#include <vector>

/** One triode table region: start, end and step of axis 0 (cathode wave),
    axis 1 (plate wave) and axis 2 (grid wave). */
struct wdf_variables_ranges_of_triodecc
{
    float start0, end0, step0;
    float start1, end1, step1;
    float start2, end2, step2;

    /** Points per axis as written: roundf((end - start) / step) + 1. */
    int count (int axis) const;
};

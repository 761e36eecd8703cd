#pragma once

#include "amp/graph/wdf_variables_ranges_of_triodecc.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

/** The triode table file: a header int (0), then per region the marker
    FE FE FE FE, N0, N1, N2, start/end of the three axes and N0 N1 N2 float
    values (i2 fastest), all little-endian. */
namespace TriodeTableFile
{
/** Value of one point from the waves a_g, a_k, a_p. */
using PointSolver = std::function<float (double ag, double ak, double ap)>;

/** Sweeps the regions and writes the file through a temporary file in the
    same folder, renamed into place only when complete, so a crash or a
    concurrent writer never leaves a torn table. False (and no file) on a
    write error or when cancel becomes true. */
bool write (const juce::String& path, const std::vector<wdf_variables_ranges_of_triodecc>& regions,
            const PointSolver& solve, const std::atomic<bool>* cancel = nullptr);

/** Why a file is not a usable table for the given regions; empty when it is.
    Checks the size, every region header against the expected ranges and
    counts, and (unless `values` is false: a reader that checks them itself
    follows) that every value is finite. */
juce::String check (const juce::File& file, const std::vector<wdf_variables_ranges_of_triodecc>& regions,
                    bool values = true);

/** Expected file size in bytes. */
juce::int64 expectedSize (const std::vector<wdf_variables_ranges_of_triodecc>& regions);
}

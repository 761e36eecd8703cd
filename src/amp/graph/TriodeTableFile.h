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

/** How a sweep into a table file ended. */
enum class SweepResult
{
    complete,    // the table is in place (written now, or by another writer meanwhile)
    cancelled,   // stopped; how far it got is kept for the next sweep
    busy,        // another writer (this process or another) is sweeping this table
    failed       // the folder or a file could not be written
};

/** Sweeps the regions into the table at `path`, resuming where an earlier
    sweep stopped: the values go to a hidden partial file beside the table,
    and at every slice of axis 0, and when cancelled, the sweep records how
    far it got together with `carried`, the solver state that one point hands
    to the next. A table therefore holds the same bytes however many runs it
    took, and no run's work is lost. The partial file is renamed into place
    only when complete, so nobody ever reads a torn table; one writer at a
    time, also across processes. A damaged file at the path is replaced. */
SweepResult sweep (const juce::String& path, const std::vector<wdf_variables_ranges_of_triodecc>& regions,
                   const PointSolver& solve, const std::atomic<bool>* cancel = nullptr, double* carried = nullptr);

/** sweep(), true only when the table is complete. */
bool write (const juce::String& path, const std::vector<wdf_variables_ranges_of_triodecc>& regions,
            const PointSolver& solve, const std::atomic<bool>* cancel = nullptr, double* carried = nullptr);

/** Why a file is not a usable table for the given regions; empty when it is.
    Checks the size, every region header against the expected ranges and
    counts, and (unless `values` is false: a reader that checks them itself
    follows) that every value is finite. */
juce::String check (const juce::File& file, const std::vector<wdf_variables_ranges_of_triodecc>& regions,
                    bool values = true);

/** Expected file size in bytes. */
juce::int64 expectedSize (const std::vector<wdf_variables_ranges_of_triodecc>& regions);
}

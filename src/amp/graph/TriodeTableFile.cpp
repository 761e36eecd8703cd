/*
 * Computes a table point by point into a hidden partial file, records how far it got, and renames
 * the file into place once it is whole. sweep() takes a lock first, accepts a table already there
 * if its size and headers fit, and otherwise has sweepInto() continue from the progress record or
 * start afresh. The writer, the offset sums and check() all rely on the same 40-byte region header
 * and row order, so these must change together.
 */
#include "amp/graph/TriodeTableFile.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace TriodeTableFile
{

namespace
{
    constexpr juce::uint8 marker[4] = { 0xFE, 0xFE, 0xFE, 0xFE };
    constexpr int progressMagic = 0x4B545350;   // identifies a sweep's progress record

    // For a table a.dat and the suffix .lock this gives .a.dat.lock in the same folder; staying
    // there lets the finished partial file be renamed rather than copied.
    juce::File hiddenSibling (const juce::File& table, const char* suffix)
    {
        return table.getSiblingFile ("." + table.getFileName() + suffix);
    }

    /** An exclusive advisory lock on a file, held while this lives: refused
        to other processes and to other holders in this one. */
    class TriodeSweepLock
    {
    public:
        explicit TriodeSweepLock (const juce::File& f) : file (f)
        {
            // The lock belongs to this one opening of the file, so a second open in the same
            // process is refused as well. The system drops it when the process dies, so a leftover
            // lock file alone blocks nobody.
            fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) != 0)
            {
                // errno is read before close(), which may overwrite it. Any error other than a
                // rival holder leaves busy false, and sweep() then reports failed.
                busy = errno == EWOULDBLOCK;
                ::close (fd);
                fd = -1;
            }
        }
        ~TriodeSweepLock()
        {
            if (fd >= 0)
                ::close (fd);   // releases the lock
        }
        TriodeSweepLock (const TriodeSweepLock&) = delete;
        TriodeSweepLock& operator= (const TriodeSweepLock&) = delete;

        bool held() const { return fd >= 0; }
        bool isBusy() const { return busy; }
        /** Once the work is done: a writer that opened it meanwhile finds the table. */
        void removeFile() const { file.deleteFile(); }

    private:
        juce::File file;
        int fd = -1;
        bool busy = false;
    };

    /** Where a sweep stopped: the partial file's length, the region and its
        row (i0 * N1 + i1) to compute next, and the solver state carried into it. */
    struct SweepProgress
    {
        juce::int64 offset = 0;
        int region = 0, row = 0;
        double carried = 0.0;
    };

    // Adds one step at a time because float rounding builds up: ten additions of 0.1f to 0 give
    // 1.0000001, while 10 * 0.1f gives 1. A resumed sweep must land on the coordinates an unbroken
    // one would reach.
    float advanced (float start, float step, int times)
    {
        float x = start;
        for (int i = 0; i < times; ++i)
            x += step;
        return x;
    }

    void writeRegionHeader (juce::OutputStream& out, const wdf_variables_ranges_of_triodecc& r)
    {
        // Marker, three counts and six floats make 4 + 12 + 24 = 40 bytes, the figure
        // offsetOfRow() and expectedSize() use. The steps are not stored.
        out.write (marker, 4);
        out.writeInt (r.count (0));
        out.writeInt (r.count (1));
        out.writeInt (r.count (2));
        for (float v : { r.start0, r.end0, r.start1, r.end1, r.start2, r.end2 })
            out.writeFloat (v);
    }

    // Serves as the identity of a progress record. The raw structs include the steps, so a sweep
    // with another step does not continue this one, even where the table headers would look the
    // same.
    void writeRegions (juce::OutputStream& out, const std::vector<wdf_variables_ranges_of_triodecc>& regions)
    {
        out.writeInt ((int) regions.size());
        for (const auto& r : regions)
            out.write (&r, sizeof (r));
    }

    /** Where a region's row of values starts in the file. */
    juce::int64 offsetOfRow (const std::vector<wdf_variables_ranges_of_triodecc>& regions, int region, int row)
    {
        // With regions of 2 x 3 x 4 values, row 2 of region 1 starts at 4 + (40 + 96) + 40 + 4 * 2
        // * 4 = 212. The cast comes early so that the products are formed in 64 bits.
        juce::int64 offset = 4;
        for (int k = 0; k < region; ++k)
            offset += 40 + 4 * (juce::int64) regions[(size_t) k].count (0) * regions[(size_t) k].count (1) * regions[(size_t) k].count (2);
        return offset + 40 + 4 * (juce::int64) row * regions[(size_t) region].count (2);
    }

    /** Flushes the values and records how far they go (replacing the record at once). */
    bool saveProgress (const juce::File& progressFile, juce::FileOutputStream& values,
                       const std::vector<wdf_variables_ranges_of_triodecc>& regions, const SweepProgress& at)
    {
        // The values are flushed before the record is replaced, so that the record does not point
        // past what was written.
        values.flush();
        if (values.getStatus().failed())
            return false;
        juce::MemoryOutputStream record;
        record.writeInt (progressMagic);
        writeRegions (record, regions);
        record.writeInt64 (at.offset);
        record.writeInt (at.region);
        record.writeInt (at.row);
        record.writeDouble (at.carried);
        return progressFile.replaceWithData (record.getData(), record.getDataSize());
    }

    /** The recorded progress when it belongs to these regions and the partial
        file holds what it says; otherwise a fresh start (offset 0). */
    SweepProgress readProgress (const juce::File& progressFile, const juce::File& partial,
                                const std::vector<wdf_variables_ranges_of_triodecc>& regions)
    {
        juce::MemoryBlock data;
        if (! progressFile.loadFileAsData (data))
            return {};
        juce::MemoryOutputStream expected;
        writeRegions (expected, regions);
        juce::MemoryInputStream in (data, false);
        if (in.readInt() != progressMagic)
            return {};
        juce::MemoryBlock identity;
        in.readIntoMemoryBlock (identity, (ssize_t) expected.getDataSize());
        if (identity != expected.getMemoryBlock())
            return {};
        SweepProgress at;
        at.offset = in.readInt64();
        at.region = in.readInt();
        at.row = in.readInt();
        at.carried = in.readDouble();
        const bool inRange = at.region >= 0 && (size_t) at.region < regions.size() && at.row >= 0
                             && at.row < regions[(size_t) at.region].count (0) * regions[(size_t) at.region].count (1);
        // The offset must equal the one worked out from region and row. A longer partial file is
        // fine, since sweepInto() cuts off what follows the offset; a shorter one lacks rows and
        // means a fresh start.
        if (! in.isExhausted() || ! inRange || at.offset != offsetOfRow (regions, at.region, at.row)
            || partial.getSize() < at.offset)
            return {};
        return at;
    }

    /** The sweep itself, into the partial file, from where the progress
        record says an earlier one stopped. */
    SweepResult sweepInto (const juce::File& partial, const juce::File& progressFile,
                           const std::vector<wdf_variables_ranges_of_triodecc>& regions,
                           const PointSolver& solve, const std::atomic<bool>* cancel, double* carried)
    {
        const auto resume = readProgress (progressFile, partial, regions);
        juce::FileOutputStream out (partial);
        // Rows written after the last record are cut off here and computed again from the recorded
        // solver state.
        if (! out.openedOk() || ! out.setPosition (resume.offset) || out.truncate().failed())
            return SweepResult::failed;
        // A usable record never has offset 0: the earliest, region 0 row 0, stands at 4 + 40 = 44.
        const bool resumed = resume.offset > 0;
        if (! resumed)
            out.writeInt (0);
        else if (carried != nullptr)
            *carried = resume.carried;
        const auto stoppedAt = [&] (size_t region, int row)
        {
            return SweepProgress { out.getPosition(), (int) region, row, carried != nullptr ? *carried : 0.0 };
        };

        std::vector<float> values;
        for (size_t k = resumed ? (size_t) resume.region : 0; k < regions.size(); ++k)
        {
            const auto& r = regions[k];
            // The region being continued already has its header in the partial file; writing it
            // again would shift the values after it.
            const bool continuing = resumed && k == (size_t) resume.region;
            if (! continuing)
                writeRegionHeader (out, r);
            const int n0 = r.count (0), n1 = r.count (1), n2 = r.count (2);
            values.resize ((size_t) n2);
            // The coordinates advance by repeated float addition, as in one
            // uninterrupted sweep: a resumed one repeats the additions.
            const int firstRow = continuing ? resume.row : 0;
            // With n1 = 5, row 7 means i1 = 2: x0 has been advanced once and x1 twice.
            int i1 = firstRow % n1;
            float x0 = advanced (r.start0, r.step0, firstRow / n1), x1 = advanced (r.start1, r.step1, i1);
            for (int row = firstRow; row < n0 * n1; ++row)
            {
                // Looked at between rows only, so the recorded offset falls on a row boundary; a
                // cancel waits for the row in hand. If the record cannot be saved, the result is
                // failed rather than cancelled.
                if (cancel != nullptr && cancel->load())
                    return saveProgress (progressFile, out, regions, stoppedAt (k, row)) ? SweepResult::cancelled
                                                                                         : SweepResult::failed;
                // Saves at each new step of axis 0, so a crash costs only the work since the last
                // record. The first row is skipped because this pass has not computed any row of
                // the region yet.
                if (i1 == 0 && row > firstRow && ! saveProgress (progressFile, out, regions, stoppedAt (k, row)))
                    return SweepResult::failed;
                float x2 = r.start2;
                // Axis 2 is a_g, axis 0 a_k and axis 1 a_p, so the arguments are not in axis
                // order. Points must be solved in file order, since the carried solver state runs
                // from one to the next.
                for (int i2 = 0; i2 < n2; ++i2, x2 += r.step2)
                    values[(size_t) i2] = solve (x2, x0, x1);
                out.write (values.data(), values.size() * sizeof (float));
                if (++i1 == n1)
                {
                    // Reset to the exact start, so that x1 takes the same values in every slice.
                    i1 = 0;
                    x1 = r.start1;
                    x0 += r.step0;
                }
                else
                {
                    x1 += r.step1;
                }
            }
        }
        out.flush();
        return out.getStatus().failed() ? SweepResult::failed : SweepResult::complete;
    }
}

juce::int64 expectedSize (const std::vector<wdf_variables_ranges_of_triodecc>& regions)
{
    juce::int64 size = 4;
    for (const auto& r : regions)
        size += 40 + 4 * (juce::int64) r.count (0) * r.count (1) * r.count (2);
    return size;
}

SweepResult sweep (const juce::String& path, const std::vector<wdf_variables_ranges_of_triodecc>& regions,
                   const PointSolver& solve, const std::atomic<bool>* cancel, double* carried)
{
    const juce::File target (path);
    const TriodeSweepLock lock (hiddenSibling (target, ".lock"));
    if (! lock.held())
        return lock.isBusy() ? SweepResult::busy : SweepResult::failed;
    if (target.existsAsFile() && check (target, regions, false).isEmpty())
        return SweepResult::complete;   // another writer finished it meanwhile
    target.deleteFile();   // damaged or foreign: it is computed again

    const auto partial = hiddenSibling (target, ".partial");
    const auto progressFile = hiddenSibling (target, ".progress");
    const auto result = sweepInto (partial, progressFile, regions, solve, cancel, carried);
    // The partial file and its record stay behind for the next sweep.
    if (result != SweepResult::complete)
        return result;
    if (! partial.moveFileTo (target))
        return SweepResult::failed;
    // Goes after the rename. If the process stops in between, the leftover record finds no partial
    // file of sufficient length and is ignored.
    progressFile.deleteFile();
    lock.removeFile();
    return SweepResult::complete;
}

// Busy and cancelled also give false; a caller that must tell them apart uses sweep().
bool write (const juce::String& path, const std::vector<wdf_variables_ranges_of_triodecc>& regions,
            const PointSolver& solve, const std::atomic<bool>* cancel, double* carried)
{
    return sweep (path, regions, solve, cancel, carried) == SweepResult::complete;
}

juce::String check (const juce::File& file, const std::vector<wdf_variables_ranges_of_triodecc>& regions, bool checkValues)
{
    if (! file.existsAsFile())
        return "missing";
    // Exact equality also refuses trailing bytes, and it lets the loop below skip values without
    // reading them.
    if (file.getSize() != expectedSize (regions))
        return "size " + juce::String (file.getSize()) + " instead of " + juce::String (expectedSize (regions));
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return "cannot be read";
    in.readInt();
    std::vector<float> values;
    for (size_t k = 0; k < regions.size(); ++k)
    {
        const auto& r = regions[k];
        juce::uint8 m[4] {};
        if (in.read (m, 4) != 4 || std::memcmp (m, marker, 4) != 0)
            return "region " + juce::String ((int) k) + ": bad marker";
        const int n[3] = { in.readInt(), in.readInt(), in.readInt() };
        float ranges[6];
        for (auto& v : ranges)
            v = in.readFloat();
        const float wanted[6] = { r.start0, r.end0, r.start1, r.end1, r.start2, r.end2 };
        for (int a = 0; a < 3; ++a)
            if (n[a] != r.count (a))
                return "region " + juce::String ((int) k) + ": wrong size";
        // Compared bit for bit: a matching file was written from these same floats, so even a tiny
        // difference means other ranges.
        if (std::memcmp (ranges, wanted, sizeof (ranges)) != 0)
            return "region " + juce::String ((int) k) + ": wrong ranges";
        const auto count = (juce::int64) n[0] * n[1] * n[2];
        if (! checkValues)
        {
            // The size was checked above: the values are there.
            in.setPosition (in.getPosition() + count * (juce::int64) sizeof (float));
            continue;
        }
        values.resize ((size_t) count);
        const auto bytes = (int) (values.size() * sizeof (float));
        if (in.read (values.data(), bytes) != bytes)
            return "region " + juce::String ((int) k) + ": truncated";
        for (float v : values)
            if (! std::isfinite (v))
                return "region " + juce::String ((int) k) + ": values not finite";
    }
    return {};
}

} // namespace TriodeTableFile

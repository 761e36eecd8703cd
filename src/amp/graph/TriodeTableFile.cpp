#include "amp/graph/TriodeTableFile.h"

#include <cmath>
#include <cstring>

namespace TriodeTableFile
{

namespace
{
    constexpr juce::uint8 marker[4] = { 0xFE, 0xFE, 0xFE, 0xFE };
}

juce::int64 expectedSize (const std::vector<wdf_variables_ranges_of_triodecc>& regions)
{
    juce::int64 size = 4;
    for (const auto& r : regions)
        size += 40 + 4 * (juce::int64) r.count (0) * r.count (1) * r.count (2);
    return size;
}

bool write (const juce::String& path, const std::vector<wdf_variables_ranges_of_triodecc>& regions,
            const PointSolver& solve, const std::atomic<bool>* cancel)
{
    const juce::File target (path);
    const juce::TemporaryFile temp (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return false;
        out.writeInt (0);
        std::vector<float> row;
        for (const auto& r : regions)
        {
            const int n0 = r.count (0), n1 = r.count (1), n2 = r.count (2);
            out.write (marker, 4);
            out.writeInt (n0);
            out.writeInt (n1);
            out.writeInt (n2);
            for (float v : { r.start0, r.end0, r.start1, r.end1, r.start2, r.end2 })
                out.writeFloat (v);
            row.resize ((size_t) n2);
            float x0 = r.start0;
            for (int i0 = 0; i0 < n0; ++i0, x0 += r.step0)
            {
                if (cancel != nullptr && cancel->load())
                    return false;
                float x1 = r.start1;
                for (int i1 = 0; i1 < n1; ++i1, x1 += r.step1)
                {
                    float x2 = r.start2;
                    for (int i2 = 0; i2 < n2; ++i2, x2 += r.step2)
                        row[(size_t) i2] = solve (x2, x0, x1);
                    out.write (row.data(), row.size() * sizeof (float));
                }
            }
        }
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
}

juce::String check (const juce::File& file, const std::vector<wdf_variables_ranges_of_triodecc>& regions, bool checkValues)
{
    if (! file.existsAsFile())
        return "missing";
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

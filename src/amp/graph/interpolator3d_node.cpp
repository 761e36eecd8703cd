/*
 * Files table regions in a three-level tree and finds the one around a point. loadTable reads
 * regions from disk and hands them to addInterpolator, which follows or builds one level per axis;
 * find goes down the same levels, using findNode to bisect children sorted by start. A null result
 * makes triode_cc solve the sample instead. Nodes own their children through raw pointers, so
 * copying duplicates the subtree and clear deletes it.
 */
#include "amp/graph/interpolator3d_node.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

interpolator3d_node::interpolator3d_node (const interpolator3d_node& other)
{
    *this = other;
}

interpolator3d_node& interpolator3d_node::operator= (const interpolator3d_node& other)
{
    // Without this check, clear() would delete the very children that are about to be copied.
    if (this == &other)
        return *this;
    clear();
    start = other.start;
    end = other.end;
    step = other.step;
    level = other.level;
    for (auto* child : other.children)
        children.push_back (new interpolator3d_node (*child));
    if (other.interpolator != nullptr)
        interpolator = std::make_unique<triodecc_d3_interpolator> (*other.interpolator);
    return *this;
}

interpolator3d_node::~interpolator3d_node()
{
    clear();
}

// Deleting a child runs its destructor, which clears that child in turn, so the whole subtree
// goes. The node's own range and level stay as they were.
void interpolator3d_node::clear()
{
    for (auto* child : children)
        delete child;
    children.clear();
    interpolator.reset();
}

int interpolator3d_node::countRegions() const
{
    int count = interpolator != nullptr ? 1 : 0;
    for (auto* child : children)
        count += child->countRegions();
    return count;
}

void interpolator3d_node::addInterpolator (triodecc_d3_interpolator* region)
{
    // The recursion ends here and the node takes ownership. A region whose ranges equal an earlier
    // one's on all three axes reaches the same node and replaces it.
    if (level == 3)
    {
        interpolator.reset (region);
        return;
    }
    // The node's level doubles as the axis its children split: level 0 reads axis 0, level 2 reads
    // axis 2. Ranges are compared exactly, so regions share a node only when start and end are
    // equal as floats.
    const float s = region->getStart (level), e = region->getEnd (level);
    for (auto* child : children)
        if (child->start == s && child->end == e)
        {
            child->addInterpolator (region);
            return;
        }
    auto* child = new interpolator3d_node();
    child->level = level + 1;
    child->start = s;
    child->end = e;
    child->step = region->getStep (level);
    children.push_back (child);
    // findNode bisects on start, so the order must be restored after an insertion.
    std::stable_sort (children.begin(), children.end(), sort);
    child->addInterpolator (region);
}

namespace
{
    // One float epsilon scaled by the larger magnitude: near 100 the margin is about 0.000012.
    float tolerance (float p, float q) { return 1.1920928955078125e-07f * std::max (std::abs (p), std::abs (q)); }

    // Both edges are excluded, so a point on the border between two neighbours belongs to neither
    // and the lookup fails there.
    bool inside (const interpolator3d_node* c, float x)
    {
        return x - c->start > tolerance (c->start, x) && c->end - x > tolerance (x, c->end);
    }

    /** The region's own ranges, tested as the tree tests its nodes'. */
    bool insideRegion (const triodecc_d3_interpolator& r, int axis, float x)
    {
        const float start = r.getStart (axis), end = r.getEnd (axis);
        return x - start > tolerance (start, x) && end - x > tolerance (x, end);
    }
}

// Bisects until one or two candidates are left, then tests them with the edge margin. Take
// children 0..1, 1..2, 2..3 and 3..4 with x = 2.5: mid is 1, so lo becomes 1; mid is 2, so lo
// becomes 2; child 2 of the last pair holds x. The children must not be empty, since lo and hi are
// used as indices at once.
int interpolator3d_node::findNode (int lo, int hi, float x) const
{
    const auto& c = children;
    for (;;)
    {
        if (c[(size_t) lo]->start > x || x > c[(size_t) hi]->end)
            return -1;
        if (lo == hi)
            return inside (c[(size_t) lo], x) ? lo : -1;
        if (lo + 1 == hi)
        {
            if (inside (c[(size_t) lo], x))
                return lo;
            // x was not inside the lower child, so it lies in the upper one, on an edge or in a
            // gap between the two.
            if (x - c[(size_t) hi]->start <= tolerance (c[(size_t) hi]->start, x))
                return -1;
            return c[(size_t) hi]->end - x > tolerance (x, c[(size_t) hi]->end) ? hi : -1;
        }
        // lo and hi are at least two apart here, so mid lies strictly between them and either
        // assignment shrinks the span.
        const int mid = (lo + hi) / 2;
        if (x - c[(size_t) mid]->start > tolerance (c[(size_t) mid]->start, x))
            lo = mid;
        else
            hi = mid;
    }
}

triodecc_d3_interpolator* interpolator3d_node::find (float ak, float ap, float ag) const
{
    const interpolator3d_node* node = this;
    // The order of the waves is the order of the axes, one level down per wave.
    for (float x : { ak, ap, ag })
    {
        if (node->children.empty())
            return nullptr;
        const int index = node->findNode (0, (int) node->children.size() - 1, x);
        if (index < 0)
            return nullptr;
        node = node->children[(size_t) index];
    }
    return node->level == 3 ? node->interpolator.get() : nullptr;
}

triodecc_d3_interpolator* interpolator3d_node::find (float ak, float ap, float ag,
                                                     triodecc_d3_interpolator* recent) const
{
    // The ranges are tested with the same margins as the nodes, so the shortcut and the full
    // search agree on edges. The pointer must still belong to this tree; triode_cc drops it when
    // the table changes.
    if (recent != nullptr && insideRegion (*recent, 0, ak) && insideRegion (*recent, 1, ap) && insideRegion (*recent, 2, ag))
        return recent;
    return find (ak, ap, ag);
}

int interpolator3d_node::loadTable (const juce::String& path, const std::atomic<bool>* cancel)
{
    const auto cancelled = [cancel] { return cancel != nullptr && cancel->load(); };
    if (path.isEmpty())
        return 0;
    const juce::File file (path);
    if (! file.existsAsFile())
        return 0;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return 0;
    // The first four bytes are skipped without being checked.
    in.readInt();
    int loaded = 0;
    for (;;)
    {
        // A short read at the end of the file leaves the loop the same way as a wrong marker.
        juce::uint8 m[4] {};
        if (in.read (m, 4) != 4 || m[0] != 0xFE || m[1] != 0xFE || m[2] != 0xFE || m[3] != 0xFE)
            break;
        // Braces guarantee left-to-right evaluation, so the sizes are read in file order.
        std::array<int, 3> n { in.readInt(), in.readInt(), in.readInt() };
        std::array<float, 6> ranges {};
        for (auto& v : ranges)
            v = in.readFloat();

        // An untrusted file: check the header before allocating anything.
        bool valid = true;
        juce::int64 count = 1;
        for (size_t k = 0; k < 3; ++k)
        {
            valid = valid && n[k] >= 2 && std::isfinite (ranges[2 * k]) && std::isfinite (ranges[2 * k + 1])
                    && ranges[2 * k] < ranges[2 * k + 1];
            count *= std::max (n[k], 0);
        }
        const juce::int64 remaining = in.getTotalLength() - in.getPosition();
        if (! valid || 4 * count > std::numeric_limits<int>::max() || 4 * count > remaining)
            break;

        auto values = std::make_shared<std::vector<float>> ((size_t) count);
        // A table is tens of megabytes: read in pieces so that an instance
        // going away does not wait for the rest.
        constexpr juce::int64 piece = 1 << 22;
        bool complete = true;
        for (juce::int64 at = 0; at < 4 * count && complete; at += piece)
        {
            const int bytes = (int) std::min (piece, 4 * count - at);
            // A table of 10485760 bytes takes two pieces of 4194304 and one of 2097152. Bytes are
            // copied raw, so the file must use the host's float layout. A cancel or short read
            // drops this grid but keeps the regions already filed.
            complete = ! cancelled() && in.read (reinterpret_cast<char*> (values->data()) + at, bytes) == bytes;
        }
        if (! complete)
            break;
        // A single non-finite corner would make the blended current non-finite throughout the
        // cells that touch it.
        if (! std::all_of (values->begin(), values->end(), [] (float v) { return std::isfinite (v); }))
            break;
        addInterpolator (new triodecc_d3_interpolator (n, ranges, std::move (values)));
        ++loaded;
    }
    return loaded;
}

#pragma once

#include "amp/graph/triodecc_d3_interpolator.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

/** A triode table as a tree of regions: the root's children split axis 0,
    theirs axis 1, theirs axis 2; level-3 nodes hold one region each. Deep
    copies share the grids and keep their own cell caches. */
class interpolator3d_node
{
public:
    interpolator3d_node() = default;
    interpolator3d_node (const interpolator3d_node& other);
    interpolator3d_node& operator= (const interpolator3d_node& other);
    ~interpolator3d_node();

    /** Reads a table file into this root. Loading stops (keeping what was
        read) at a bad marker, a region with fewer than 2 points on an axis,
        non-finite or reversed ranges, or values cut short, and when
        `cancel` is set (checked between reads of a few megabytes). Returns
        the number of regions loaded. */
    int loadTable (const juce::String& path, const std::atomic<bool>* cancel = nullptr);

    /** Takes ownership of a region and files it by its ranges. */
    void addInterpolator (triodecc_d3_interpolator* region);

    /** The region holding the point, or null (outside, or on an edge). */
    triodecc_d3_interpolator* find (float ak, float ap, float ag) const;
    /** find(), looking first in `recent` (a region this root found before, or
        null): a point inside one region is inside no other, and successive
        samples mostly stay in one. */
    triodecc_d3_interpolator* find (float ak, float ap, float ag, triodecc_d3_interpolator* recent) const;

    /** Child index for x over the sorted children, or -1. */
    int findNode (int lo, int hi, float x) const;

    static bool sort (const interpolator3d_node* a, const interpolator3d_node* b) { return a->start < b->start; }

    bool hasChildren() const { return ! children.empty(); }
    int countRegions() const;

    float start = 0.0f, end = 0.0f, step = 0.0f;
    std::vector<interpolator3d_node*> children;   // owned
    std::unique_ptr<triodecc_d3_interpolator> interpolator;
    int level = 0;

private:
    void clear();
};

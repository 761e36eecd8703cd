#include "amp/graph/SingleValueControl.h"

#include <algorithm>

// Stores the value before refreshing the bound nodes in the order they were added, so a node
// reading it back sees the new one.
void SingleValueControl::setValue (float v)
{
    value = v;
    for (auto* node : targets)
        if (node != nullptr)
            node->refreshFromControls();
}

void SingleValueControl::addTarget (AmpProcessor* node)
{
    if (std::find (targets.begin(), targets.end(), node) == targets.end())
        targets.push_back (node);
}

/*
 * Plays one of several nodes and crossfades when another is asked for. setActiveNode only
 * publishes an index; the next process call compares it with the playing one and starts the
 * switcher. While a switch runs the switcher handles the block alone, and the first block after it
 * resets the node that was left.
 */
#include "amp/graph/SwitchableNodes.h"

#include <stdexcept>

SwitchableNodes::SwitchableNodes (const std::vector<AmpProcessor*>& list) : nodes (list) {}

void SwitchableNodes::setActiveNode (int index)
{
    const int current = requestedIndex.load();
    if (index == current)
        return;
    // While no valid index has been requested, an invalid one is stored without an exception;
    // takeOverRequest then maps it to -1.
    if (validIndex (current) && ! validIndex (index))
        throw std::out_of_range ("SwitchableNodes: no node at index " + std::to_string (index));
    requestedIndex.store (index, std::memory_order_release);
}

void SwitchableNodes::takeOverRequest()
{
    const int index = requestedIndex.load (std::memory_order_acquire);
    const int current = activeIndex.load (std::memory_order_relaxed);
    if (index == current)
        return;
    previousIndex = current;
    // With no node on one side there is nothing to crossfade. For a first selection previousIndex
    // becomes -1, so afterIdleBlock resets nothing.
    if (! validIndex (current) || ! validIndex (index))
    {
        activeIndex.store (validIndex (index) ? index : -1, std::memory_order_release);
        return;
    }
    switcher.start (nodes[(size_t) index], nodes[(size_t) current]);
    activeIndex.store (index, std::memory_order_release);
    // Going from node 2 to node 0 leaves previousIndex at 2 and marks that node for a reset once
    // the switch is over.
    resetDone = false;
}

// Reached only in blocks without a running switch, since process returns early otherwise; the old
// node is therefore never reset while it can still be heard.
void SwitchableNodes::afterIdleBlock()
{
    if (! resetDone && previousIndex >= 0)
    {
        nodes[(size_t) previousIndex]->reset();
        resetDone = true;
    }
}

void SwitchableNodes::process (int n, float* samples)
{
    takeOverRequest();
    if (switcher.isSwitching())
    {
        switcher.process (n, samples);
        return;
    }
    // With no active node the samples pass through unchanged.
    if (const int active = activeIndex.load (std::memory_order_relaxed); active >= 0)
        nodes[(size_t) active]->process (n, samples);
    afterIdleBlock();
}

void SwitchableNodes::process (int n, float* const* channels)
{
    takeOverRequest();
    if (switcher.isSwitching())
    {
        switcher.process (n, channels);
        return;
    }
    if (const int active = activeIndex.load (std::memory_order_relaxed); active >= 0)
        nodes[(size_t) active]->process (n, channels);
    afterIdleBlock();
}

void SwitchableNodes::setSampleRate (float fs)
{
    for (auto* node : nodes)
        node->setSampleRate (fs);
    switcher.setSampleRate (fs);
}

void SwitchableNodes::takeOverAtOnce()
{
    switcher.stop();
    const int index = requestedIndex.load (std::memory_order_acquire);
    activeIndex.store (validIndex (index) ? index : -1, std::memory_order_release);
    // Forgets the node that was left, so that no later idle block resets it.
    previousIndex = -1;
    resetDone = true;
}

void SwitchableNodes::reset()
{
    for (auto* node : nodes)
        node->reset();
    // Before any node played, the first selection is immediate anyway.
    if (! validIndex (activeIndex.load (std::memory_order_acquire)))
        return;
    // Stopped before the index changes, so the next block goes straight to the active node instead
    // of finishing the old crossfade.
    switcher.stop();
    const int index = requestedIndex.load (std::memory_order_acquire);
    if (validIndex (index))
        activeIndex.store (index, std::memory_order_release);
    previousIndex = -1;
    resetDone = true;
}

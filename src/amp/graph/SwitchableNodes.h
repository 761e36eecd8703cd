#pragma once

#include "amp/graph/AudioNodeSwitcher.h"

#include <atomic>

/** A set of alternative nodes (not owned) of which one plays. A switch runs
    the new node on a copy for 0.1 s, crossfades over 0.1 s, then resets the
    old node once. The first selection is immediate.

    Threads: setActiveNode may be called from any thread; it publishes the
    index atomically and the audio thread starts the switch at its next block.
    Everything else about a switch belongs to the audio thread. */
class SwitchableNodes : public AmpProcessor
{
public:
    explicit SwitchableNodes (const std::vector<AmpProcessor*>& nodes);

    /** Any thread. Throws std::out_of_range (changing nothing) for an index
        outside the list while a node is active. */
    void setActiveNode (int index);
    /** The index last asked for. */
    int getActiveIndex() const { return requestedIndex.load(); }
    /** The node the audio thread plays now (the incoming one during a
        switch), which a request not taken over yet has not changed; -1
        before any node played. */
    int getPlayingIndex() const { return activeIndex.load (std::memory_order_acquire); }
    /** Audio thread, or the owner while no audio runs: the node asked for
        last plays from the next block with no switch, and no node is reset
        (a set that was silent, taken into play with a crossfade of its own). */
    void takeOverAtOnce();
    bool isSwitching() const { return switcher.isSwitching(); }

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    /** Re-rates every node, active or not, and the switcher. */
    void setSampleRate (float fs) override;
    /** Resets every node. No audio runs through a reset by the owner: once a
        node has played, the node asked for last plays from the next block,
        with no switch (one under way ends). */
    void reset() override;

    AmpProcessor* getNode (int index) const { return nodes[(size_t) index]; }
    int getNumNodes() const { return (int) nodes.size(); }

private:
    bool validIndex (int index) const { return index >= 0 && index < (int) nodes.size(); }
    void takeOverRequest();
    void afterIdleBlock();

    std::atomic<int> activeIndex { -1 };   // audio thread writes; a reset by the owner reads whether a node played
    int previousIndex = -1;      // audio thread
    AudioNodeSwitcher switcher;
    bool resetDone = false;      // audio thread
    std::vector<AmpProcessor*> nodes;
    std::atomic<int> requestedIndex { -1 };
};

#pragma once

#include <vector>

/** A node of the amplifier processing graph: processes a block in place and
    runs its children (not owned) depth-first in the order they were added.
    Nodes accept at most 512 samples per call; rate-dependent state is made
    in setSampleRate, signal memory is cleared by reset. process runs on the
    audio thread; setSampleRate and reset on the owner's thread while the
    audio is stopped. */
class AmpProcessor
{
public:
    virtual ~AmpProcessor() = default;

    virtual void process (int numSamples, float* samples);
    virtual void process (int numSamples, float* const* channels);
    /** Stores the rate and passes it on; an equal rate returns without
        visiting the children (a NaN always counts as a change). */
    virtual void setSampleRate (float rate);
    virtual void reset();

    /** Recomputes what the node's knob bindings drive; called by a knob
        whose value changed. Nodes without bindings ignore it. */
    virtual void refreshFromControls() {}

    /** Whether the node can play at its usual cost now; a node still waiting
        for something another thread prepares (tables) says no. Any thread,
        lock-free. */
    virtual bool isReadyToPlay() const { return true; }
    /** Whether the node can play at all without building itself first: a
        node built by another thread says no until that build is done, and
        is not played before. Any thread, lock-free. */
    virtual bool isBuilt() const { return true; }
    /** Makes (or starts making) what the node needs to be ready, when it is
        first chosen to play: any thread but the audio thread (an offline
        render's excepted). Nodes that need nothing ignore it. */
    virtual void wantTables() {}
    /** Whether wantTables() needs no further asking: a node whose tables
        arrive in the background says so from the first asking on, before
        it is ready. Any thread, lock-free. */
    virtual bool areTablesWanted() const { return isReadyToPlay(); }

    /** Appends a child (it runs after the ones added before), records
        this node as its parent and, once this node was rated, gives the
        child this node's rate when it has another. */
    void addSubProcessor (AmpProcessor* child);

    float getSampleRate() const { return sampleRate; }
    AmpProcessor* getParent() const { return parent; }
    const std::vector<AmpProcessor*>& getChildren() const { return children; }

protected:
    std::vector<AmpProcessor*> children;
    float sampleRate = 44100.0f;
    AmpProcessor* parent = nullptr;
    bool rated = false;   // setSampleRate has run
};

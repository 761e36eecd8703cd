#pragma once

#include "amp/graph/AmpProcessor.h"

#include <atomic>

/** A knob of a head or pedal: one value on the model's knob scale. Changing
    it refreshes every node bound to it. setValue runs on the thread that
    delivers the parameter change; what it drives reaches the audio thread
    through each node's own hand-over (gain targets, filter designs). */
class SingleValueControl : public AmpProcessor
{
public:
    explicit SingleValueControl (float initialValue = 5.0f) : value (initialValue) {}

    virtual void setValue (float v);
    float getValue() const { return value.load(); }

    /** Registers a node to refresh; a node already present is not added again. */
    void addTarget (AmpProcessor* node);
    const std::vector<AmpProcessor*>& getTargets() const { return targets; }

protected:
    std::atomic<float> value;
    std::vector<AmpProcessor*> targets;   // not owned
};

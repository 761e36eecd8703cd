#pragma once

#include "amp/graph/AmpProcessor.h"
#include "amp/graph/KVCrossFade.h"

#include <vector>

/** The switching work of a node set: the incoming node runs on a copy for a
    pre-roll (0.1 s unless told) while the outgoing one is heard, then a
    0.1 s crossfade. Audio thread only; its set starts switches. */
class AudioNodeSwitcher : public AmpProcessor
{
public:
    explicit AudioNodeSwitcher (float preRollSeconds = 0.1f);

    void process (int numSamples, float* samples) override;
    void process (int numSamples, float* const* channels) override;
    void setSampleRate (float fs) override;

    void start (AmpProcessor* incomingNode, AmpProcessor* outgoingNode);
    /** Ends a switch under way at once: its incoming node alone plays on. */
    void stop();
    bool isSwitching() const { return preRollCounter >= 0 || fade.isRunning(); }
    int getPreRollLength() const { return preRollLength; }

private:
    /** Samples of the block, from its end, that take part in the crossfade. */
    int advancePreRoll (int n);

    AmpProcessor* incoming = nullptr;
    AmpProcessor* outgoing = nullptr;
    float preRollSeconds;
    int preRollLength;
    int preRollCounter = -1;
    KVCrossFade fade;
    std::vector<float> bufferLeft, bufferRight;
};

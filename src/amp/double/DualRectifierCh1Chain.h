#pragma once

#include "amp/graph/AmpProcessor.h"
#include "amp/double/Ch1Gain.h"

namespace MesaDouble3CH
{
/** One of channel 1's two preamp chains: first stage, gain pot and knob,
    second stage, third stage; one instance of each per audio channel. A
    one-channel block runs the first instances. */
template <typename V1a, typename V2a, typename V1b>
class DualRectifierCh1Chain : public AmpProcessor
{
public:
    DualRectifierCh1Chain (float rate, SingleValueControl* gainKnob)
        : v1a { V1a (rate), V1a (rate) },
          gain { Ch1Gain (rate, gainKnob, Ch1Gain::knobCurve()), Ch1Gain (rate, gainKnob, Ch1Gain::knobCurve()) },
          v2a { V2a (rate), V2a (rate) },
          v1b { V1b (rate), V1b (rate) }
    {
        sampleRate = rate;
    }

    void process (int numSamples, float* samples) override { run (0, numSamples, samples); }

    void process (int numSamples, float* const* channels) override
    {
        run (0, numSamples, channels[0]);
        run (1, numSamples, channels[1]);
    }

    /** Puts both gain nodes at their knob's value without a ramp. */
    void jumpGainsToTargets()
    {
        for (auto& g : gain)
            g.getGainNode().getGain().setSampleRate (sampleRate);
    }

    V1a v1a[2];
    Ch1Gain gain[2];
    V2a v2a[2];
    V1b v1b[2];

private:
    void run (int k, int numSamples, float* samples) noexcept
    {
        if (numSamples < 1)
            return;
        v1a[k].process (numSamples, samples);
        gain[k].process (numSamples, samples);
        v2a[k].process (numSamples, samples);
        v1b[k].process (numSamples, samples);
    }
};
} // namespace MesaDouble3CH

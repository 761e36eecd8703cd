#include "amp/double/DualRectifierChannel.h"

namespace MesaDouble3CH
{
DualRectifierChannel::DualRectifierChannel (float rate, const DualRectifierVoicing& v)
    : common (rate, &gain, DualRectifierCh2Ch3Common::defaultGainCurve()),
      preModern (std::make_unique<DualRectifierEQBlock> (rate, v.preModern)),
      preVintage (std::make_unique<DualRectifierEQBlock> (rate, v.preVintage)),
      postModern (std::make_unique<DualRectifierEQBlock> (rate, v.postModern)),
      postVintage (std::make_unique<DualRectifierEQBlock> (rate, v.postVintage)),
      postRaw (std::make_unique<DualRectifierEQBlock> (rate, v.postRaw)),
      master (v.master, 5.0f)
{
    sampleRate = rate;
    coreNode.addSubProcessor (&common);
    if (v.rawGain != 1.0f)
        postRaw->addClosingGain (v.rawGain);
    preModern->bind (&gain, &bass, &mid, &treble, &presence);
    preVintage->bind (&gain, &bass, &mid, &treble, &presence);
    postModern->bind (&gain, &bass, &mid, &treble, &presence);
    postVintage->bind (&gain, &bass, &mid, &treble, &presence);
    postRaw->bind (&gain, &bass, &mid, &treble, &presence);
}

void DualRectifierChannel::jumpGainsToTargets()
{
    common.getGainNode().getGain().setSampleRate (sampleRate);
    master.getGainNode().getGain().setSampleRate (44100.0f);
}

void DualRectifierChannel::assemble()
{
    modeNodes[modern].addSubProcessor (preModern.get());
    modeNodes[modern].addSubProcessor (&coreNode);
    modeNodes[modern].addSubProcessor (postModern.get());
    modeNodes[vintage].addSubProcessor (preVintage.get());
    modeNodes[vintage].addSubProcessor (&coreNode);
    modeNodes[vintage].addSubProcessor (postVintage.get());
    modeNodes[raw].addSubProcessor (&coreNode);
    modeNodes[raw].addSubProcessor (postRaw.get());
    jumpGainsToTargets();
}

void DualRectifierChannel::process (int numSamples, float* samples)
{
    modeNodes[mode.load (std::memory_order_relaxed)].process (numSamples, samples);
    master.process (numSamples, samples);
}

void DualRectifierChannel::process (int numSamples, float* const* channels)
{
    modeNodes[mode.load (std::memory_order_relaxed)].process (numSamples, channels);
    master.process (numSamples, channels);
}
} // namespace MesaDouble3CH

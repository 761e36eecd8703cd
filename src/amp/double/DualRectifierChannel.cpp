/*
 * Runs a block in place through the chain of the current mode, then through the master. The three
 * chains share one core node, so its stages carry their state across a mode change, while each EQ
 * block belongs to a single mode. The constructor builds and binds the EQ blocks, but the mode
 * nodes stay empty until assemble() runs.
 */
#include "amp/double/DualRectifierChannel.h"

#include <algorithm>
#include <array>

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
    // At exactly 1.0 no gain node is added, and getClosingGain() on this block returns null.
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
    // The fixed rate keeps the ramp at 4410 samples: 100 ms at 44.1 kHz, about 46 ms at 96 kHz.
    master.getGainNode().getGain().setSampleRate (44100.0f);
}

void DualRectifierChannel::settle()
{
    // The stages start from no charge, away from where they rest with this
    // mode and these knobs: the first chord would open up to 0.7 dB louder
    // and unlike every later chord for some 45 ms. A third of a second of
    // silence (some 10 ms of work) brings them to rest.
    jumpGainsToTargets();
    std::array<float, 512> left {}, right {};
    float* const channels[2] = { left.data(), right.data() };
    // At 48 kHz this is 14400 samples: 28 blocks of 512 and a last one of 64.
    const int samples = (int) (0.3f * sampleRate);
    for (int done = 0; done < samples; done += (int) left.size())
    {
        // process() works in place, so without clearing, each pass would feed the last output back
        // in. Only the current mode's EQ blocks are run here.
        left.fill (0.0f);
        right.fill (0.0f);
        process (std::min ((int) left.size(), samples - done), channels);
    }
    jumpGainsToTargets();
}

void DualRectifierChannel::assemble()
{
    modeNodes[modern].addSubProcessor (preModern.get());
    modeNodes[modern].addSubProcessor (&coreNode);
    modeNodes[modern].addSubProcessor (postModern.get());
    modeNodes[vintage].addSubProcessor (preVintage.get());
    modeNodes[vintage].addSubProcessor (&coreNode);
    modeNodes[vintage].addSubProcessor (postVintage.get());
    // Raw has no pre-EQ, so here the gain knob acts only inside the core.
    modeNodes[raw].addSubProcessor (&coreNode);
    modeNodes[raw].addSubProcessor (postRaw.get());
    jumpGainsToTargets();
}

void DualRectifierChannel::process (int numSamples, float* samples)
{
    // Read once per block, so a mode change cannot split a block; setMode() keeps the index within
    // 0 to 2.
    modeNodes[mode.load (std::memory_order_relaxed)].process (numSamples, samples);
    master.process (numSamples, samples);
}

void DualRectifierChannel::process (int numSamples, float* const* channels)
{
    modeNodes[mode.load (std::memory_order_relaxed)].process (numSamples, channels);
    master.process (numSamples, channels);
}
} // namespace MesaDouble3CH

#include "amp/double/DualRectifierCh1.h"

#include "amp/double/DualRectifierVoicingTable.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace MesaDouble3CH
{
using namespace VoicingTable;

const char* const DualRectifierCh1::modeNames_[2] = { "Push", "Clean" };

std::vector<EQFilterSpec> DualRectifierCh1::toneFilters()
{
    return { tone (peak, 150, 0.5f, EQKnob::bass), tone (peak, 1000, 0.5f, EQKnob::mid),
             tone (peak, 4200, 0.75f, EQKnob::treble), tone (highShelf, 4500, 1, EQKnob::presence) };
}

// The master's upper half adds 9 dB, as channels 2 and 3 do: a wider top
// drives the output to full scale long before the knob's end.
DualRectifierCh1::DualRectifierCh1 (float rate)
    : master (GainHelperV2 (0.0f, 5.0f, 10.0f, -61.5f, -43.5f, -34.5f), 5.0f),
      cleanChain (rate, &gain),
      pushedChain (rate, &gain),
      toneSection (rate, toneFilters())
{
    sampleRate = rate;
    brightFilter.setupRBJ (KVAmpFilter::highShelf, rate, 2000.0f, 1.0f, 3.0f);
    brightSwitch.addSubProcessor (&brightFilter);
    brightSwitch.setSampleRate (rate);
    toneSection.addSubProcessor (&brightSwitch);
    toneSection.bind (&gain, &bass, &mid, &treble, &presence);
    addSubProcessor (&cleanChain);
    addSubProcessor (&pushedChain);
    addSubProcessor (&toneSection);
    addSubProcessor (&master);
    jumpGainsToTargets();
    settle();
}

void DualRectifierCh1::settle()
{
    std::array<float, 512> left {}, right {};
    float* const channels[2] = { left.data(), right.data() };
    // The chains' stages come to rest over a few blocks from the state they
    // are built in, and over seconds when their triode tables (made for
    // 44100 Hz) move the resting point: they run until a block's output
    // moves no more than restStep, and for at most maxSettleSeconds.
    const int maxBlocks = (int) (maxSettleSeconds * sampleRate) / (int) left.size();
    for (auto* chain : { static_cast<AmpProcessor*> (&cleanChain), static_cast<AmpProcessor*> (&pushedChain) })
    {
        std::array<float, 2> last { 0.0f, 0.0f };
        for (int block = 0; block < maxBlocks; ++block)
        {
            left.fill (0.0f);
            right.fill (0.0f);
            chain->process ((int) left.size(), channels);
            const std::array<float, 2> now { left.back(), right.back() };
            const bool resting = block >= minSettleBlocks && std::abs (now[0] - last[0]) <= restStep
                              && std::abs (now[1] - last[1]) <= restStep;
            last = now;
            if (resting)
                break;
        }
    }
    // The pushed third stage starts with its coupling capacitor empty and its
    // plate at 252 V: left alone it would swell and decay over half a second
    // the first time Push is heard. Its network is cheap, so it is run on to
    // rest here (three seconds of silence).
    const int samples = (int) (3.0f * sampleRate);
    for (auto& stage : pushedChain.v1b)
        for (int done = 0; done < samples; done += 512)
        {
            left.fill (0.0f);
            stage.process (std::min (512, samples - done), left.data());
        }
}

void DualRectifierCh1::jumpGainsToTargets()
{
    cleanChain.jumpGainsToTargets();
    pushedChain.jumpGainsToTargets();
    master.getGainNode().getGain().setSampleRate (44100.0f);
    // Push switches the bright shelf in with a crossfade, meant for a change
    // while the head sounds. A channel built for the mode a project chose has
    // nothing to fade from: faded in, its first chord would open 1.6 dB
    // quieter and dull for a tenth of a second.
    brightSwitch.reset();
}

void DualRectifierCh1::setMode (int newMode)
{
    const bool isClean = juce::jlimit (0, 1, newMode) == clean;
    cleanFlag.store (isClean);
    master.setExtraGain (isClean ? 0.0f : 1.0f);
    brightSwitch.setEnabled (! isClean);
}

template <typename Buffer>
void DualRectifierCh1::run (int numSamples, Buffer buffer)
{
    if (cleanFlag.load (std::memory_order_relaxed))
        cleanChain.process (numSamples, buffer);
    else
        pushedChain.process (numSamples, buffer);
    toneSection.process (numSamples, buffer);
    master.process (numSamples, buffer);
}

void DualRectifierCh1::process (int numSamples, float* samples) { run (numSamples, samples); }

void DualRectifierCh1::process (int numSamples, float* const* channels) { run (numSamples, channels); }
} // namespace MesaDouble3CH

#pragma once

// A processor played as a live host plays it: blocks started when a sound
// card would ask for them, 32 notes held, changes made from the places a
// host, an editor or a controller makes them.

#include "BenchLibrary.h"
#include "LiveBlockMeter.h"
#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace livebench
{
constexpr double liveRate = 48000.0;

/** Runs blocks of `frames`, each started when a sound card would ask for
    it, until runBlock returns false or maxSeconds of blocks have run;
    returns how many ran. */
template <typename Block>
int paceBlocksWhile (int frames, double maxSeconds, Block&& runBlock)
{
    const int most = (int) (maxSeconds * liveRate / frames);
    const auto period = std::chrono::duration<double> (frames / liveRate);
    auto next = std::chrono::steady_clock::now();
    int ran = 0;
    while (ran < most)
    {
        ++ran;
        const bool more = runBlock();
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
        std::this_thread::sleep_until (next);
        if (! more)
            break;
    }
    return ran;
}

/** Runs blocks of `frames` for the given time, each started when a sound
    card would ask for it; returns what each block returned. */
template <typename Block>
std::vector<double> paceBlocks (int frames, double seconds, Block&& runBlock)
{
    std::vector<double> costs;
    costs.reserve ((size_t) (seconds * liveRate / frames));
    paceBlocksWhile (frames, seconds, [&] {
        costs.push_back (runBlock());
        return true;
    });
    return costs;
}

inline double liveSeconds()
{
    if (const char* s = std::getenv ("KGRT_LIVE_SECONDS"))
        return std::max (1.0, std::atof (s));
    return 30.0;
}

inline bool liveVerbose() { return std::getenv ("KGRT_LIVE_VERBOSE") != nullptr; }

/** As a host's automation sets a parameter it shows; false when id is not one. */
inline bool setHostParameter (Kgrt3AudioProcessor& processor, int id, float value)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == juce::String (id))
            {
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
                return true;
            }
    return false;
}

/** A processor as a live host holds it, with 32 notes sounding. */
class LiveSession
{
public:
    LiveSession (int blockFrames, int head, bool everyEffect) : block (blockFrames), buffer (2, blockFrames)
    {
        processor = std::make_unique<Kgrt3AudioProcessor>();
        processor->enableAllBuses();
        processor->waitForLoadingThread();
        if (head >= 0)
            processor->setParameterFromGUI (206, (float) head, nullptr);
        if (everyEffect)
            switchEveryEffectOn (*processor);
        processor->setRateAndBufferSizeDetails (liveRate, block);
        processor->prepareToPlay (liveRate, block);
        processor->waitForLoadingThread();
        // A sustain pedal and 32 notes: every string rings, the voices that
        // take the notes over and the ringing ones all play.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
        for (int i = 0; i < 32; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + i, (juce::uint8) 100), 0);
    }

    /** The compressor, EQ, echo and reverb on, the rack not bypassed. */
    static void switchEveryEffectOn (Kgrt3AudioProcessor& p)
    {
        p.setParameterFromGUI (60, 1.0f, nullptr);
        for (int unit : { 61, 73, 131, 195 })   // compressor, EQ, echo, reverb
            p.setParameterFromGUI (unit, 1.0f, nullptr);
    }

    /** One block; `beforeBlock` runs first, on the audio thread and inside
        the block's time, as a host's parameter changes arrive inside its
        audio callback. Returns the block's thread CPU time in microseconds. */
    template <typename Before>
    double runBlock (Before&& beforeBlock)
    {
        buffer.clear();
        const size_t recorded = meter.records.size();
        const double spent = meter.measure ([this, &beforeBlock] {
            beforeBlock();
            processor->processBlock (buffer, midi);
        });
        if (meter.records.size() > recorded)
            meter.records.back().voices = processor->getInstrument().activeVoiceCount;
        midi.clear();
        return spent;
    }

    double runBlock()
    {
        return runBlock ([] {});
    }

    double budgetMicroseconds() const { return 1.0e6 * block / liveRate; }

    /** Blocks for the given time, each started when a sound card would ask for it. */
    std::vector<double> play (double seconds)
    {
        return paceBlocks (block, seconds, [this] { return runBlock(); });
    }

    /** Keeps a record of every block for the given time from now on. */
    void recordFor (double seconds) { meter.recordBlocks ((size_t) (seconds * liveRate / block) + 2); }

    BlockMeter meter;
    std::unique_ptr<Kgrt3AudioProcessor> processor;
    int block;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
} // namespace livebench

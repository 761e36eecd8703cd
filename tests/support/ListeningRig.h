#pragma once

// A processor held as a host holds it for an offline bounce, playing the
// generated sample library: parameters are moved as the host's automation
// or the editor moves them, MIDI goes in with the blocks, and the output is
// kept for measuring.

#include "support/GeneratedLibrary.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <initializer_list>
#include <vector>

class ListeningRig
{
public:
    /** Prepared at the host rate; the effects rack is off unless kept. */
    explicit ListeningRig (double hostRate, bool keepEffects = false, int blockFrames = 512)
        : rate (hostRate), block (blockFrames)
    {
        juce::String error;
        installed = installGeneratedLibrary (error);
        EXPECT_TRUE (installed) << error;
        fixture = std::make_unique<ProcessorFixture>();
        processor().setNonRealtime (true);
        // As a session that has them off: the rack is silent from the start.
        if (! keepEffects)
            fromEditor (60, 0.0f);
        fixture->prepare (hostRate, blockFrames);
    }

    Kgrt3AudioProcessor& processor() { return *fixture->processor; }

    /** Host automation: through the parameter the host sees. */
    void fromHost (int id, float value)
    {
        for (auto* p : processor().getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                if (ranged->getParameterID() == juce::String (id))
                {
                    ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
                    return;
                }
        ADD_FAILURE() << "parameter " << id << " is not a host parameter";
    }

    /** A control the host does not see, moved on the editor. */
    void fromEditor (int id, float value) { processor().setParameterFromGUI (id, value, nullptr); }

    void noteOn (std::initializer_list<int> notes, int velocity = 110)
    {
        for (int n : notes)
            pending.addEvent (juce::MidiMessage::noteOn (1, n, (juce::uint8) velocity), 0);
    }

    void noteOff (std::initializer_list<int> notes)
    {
        for (int n : notes)
            pending.addEvent (juce::MidiMessage::noteOff (1, n), 0);
    }

    /** Renders whole blocks for at least the given time; returns the mono
        sum of the two output channels and appends it to `output`. */
    std::vector<float> render (double seconds)
    {
        const int frames = (int) std::ceil (seconds * rate / block) * block;
        std::vector<float> mono;
        mono.reserve ((size_t) frames);
        juce::AudioBuffer<float> buffer (2, block);
        for (int done = 0; done < frames; done += block)
        {
            buffer.clear();
            {
                const juce::ScopedLock callback (processor().getCallbackLock());
                processor().processBlock (buffer, pending);
            }
            pending.clear();
            for (int i = 0; i < block; ++i)
                mono.push_back (0.5f * (buffer.getSample (0, i) + buffer.getSample (1, i)));
        }
        output.insert (output.end(), mono.begin(), mono.end());
        return mono;
    }

    double rate;
    int block;
    bool installed = false;
    std::unique_ptr<ProcessorFixture> fixture;
    juce::MidiBuffer pending;
    std::vector<float> output;
};

namespace listening
{
/** Power spectrum of a signal, averaged over Hann-windowed frames of 4096
    samples with half overlap; bin k is k * rate / 4096 Hz. */
inline std::vector<double> powerSpectrum (const std::vector<float>& x)
{
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<double> power (size / 2 + 1, 0.0);
    std::vector<float> frame (2 * size);
    for (size_t start = 0; start + size <= x.size(); start += size / 2)
    {
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = x[start + (size_t) i] * (float) (0.5 - 0.5 * std::cos (2.0 * M_PI * i / size));
        fft.performFrequencyOnlyForwardTransform (frame.data(), true);
        for (int k = 0; k <= size / 2; ++k)
            power[(size_t) k] += (double) frame[(size_t) k] * frame[(size_t) k];
    }
    return power;
}

/** Energy between two frequencies, in dB, of a power spectrum at the rate. */
inline double bandDb (const std::vector<double>& power, double rate, double lowHz, double highHz)
{
    const double binHz = rate / (2.0 * (double) (power.size() - 1));
    double sum = 1.0e-30;
    for (size_t k = 0; k < power.size(); ++k)
        if (k * binHz >= lowHz && k * binHz < highHz)
            sum += power[k];
    return 10.0 * std::log10 (sum);
}

/** The power-weighted mean frequency up to a limit. */
inline double centroidHz (const std::vector<double>& power, double rate, double limitHz = 20000.0)
{
    const double binHz = rate / (2.0 * (double) (power.size() - 1));
    double weighted = 0.0, total = 1.0e-30;
    for (size_t k = 1; k < power.size() && k * binHz < limitHz; ++k)
    {
        weighted += k * binHz * power[k];
        total += power[k];
    }
    return weighted / total;
}

inline double rms (const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX)
{
    to = std::min (to, x.size());
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += (double) x[i] * x[i];
    return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
}
} // namespace listening

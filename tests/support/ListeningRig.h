#pragma once

// A processor held as a host holds it for an offline bounce, playing the
// generated sample library: parameters are moved as the host's automation
// or the editor moves them, MIDI goes in with the blocks, and the output is
// kept for measuring.

#include "support/GeneratedLibrary.h"
#include "support/Spectrum.h"
#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

class ListeningRig
{
public:
    /** Prepared at the host rate unless told to wait (a host restoring a
        project sets the state first: call prepare() after); the effects
        rack is off unless kept. */
    explicit ListeningRig (double hostRate, bool keepEffects = false, int blockFrames = 512, bool prepareNow = true)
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
        if (prepareNow)
            prepare();
    }

    void prepare() { fixture->prepare (rate, block); }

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
            processBlockInto (buffer);
            appendMono (buffer, mono);
        }
        output.insert (output.end(), mono.begin(), mono.end());
        return mono;
    }

    /** The mono sum of a block's two channels, appended to out. */
    static void appendMono (const juce::AudioBuffer<float>& buffer, std::vector<float>& out)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            out.push_back (0.5f * (buffer.getSample (0, i) + buffer.getSample (1, i)));
    }

    /** One block into the buffer with the MIDI waiting, as a host's audio
        thread asks for it (under the callback lock); allocates nothing. */
    void processBlockInto (juce::AudioBuffer<float>& buffer)
    {
        const juce::ScopedLock callback (processor().getCallbackLock());
        processor().processBlock (buffer, pending);
        pending.clear();
    }

    /** The loudest sample of either output channel over whole blocks of at
        least the given time with no notes (not added to `output`). */
    float silentPeak (double seconds)
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer none;
        float peak = 0.0f;
        for (int done = 0; done < (int) (seconds * rate); done += block)
        {
            buffer.clear();
            {
                const juce::ScopedLock callback (processor().getCallbackLock());
                processor().processBlock (buffer, none);
            }
            for (int c = 0; c < 2; ++c)
                peak = std::max (peak, buffer.getMagnitude (c, 0, block));
        }
        return peak;
    }

    double rate;
    int block;
    bool installed = false;
    std::unique_ptr<ProcessorFixture> fixture;
    juce::MidiBuffer pending;
    std::vector<float> output;
};


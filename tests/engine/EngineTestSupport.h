#pragma once

// Helpers of the sample-engine tests: a host interface that says whether it
// renders offline, notes as the control module hands them over, rendering
// and pitch measurement.

#include "SamplePoolFixture.h"

#include "engine/KVDSHelper.h"
#include "engine/KVInstrument.h"
#include "KVLibraryWriter.h"
#include "generators/KVUtility.h"
#include "plugin/KVMidiKeyboardState.h"
#include "plugin/KVPluginExtAPI.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace enginetest
{
/** Only the offline flag matters to the engine. */
class FakeHost final : public KVPluginExtAPI
{
public:
    explicit FakeHost (bool offline = true) : nonRealtime (offline) {}
    KVMidiKeyboardState& getKeyboardState() override { return keyboard; }
    void setParameterFromGUI (int, float, KVAutomationControl*) override {}
    void setParameterFromAudio (int, float) override {}
    void setInstDir (const juce::String&) override {}
    bool saveStateToFile (const juce::String&) override { return false; }
    bool loadStateFromFile (const juce::String&) override { return false; }
    void suspendAudioIO (bool) override {}
    bool isHostNonRealtime() const override { return nonRealtime; }
    void updateBpm (double, int) override {}

    bool nonRealtime;
    KVMidiKeyboardState keyboard;
};

/** A resolved message of one note, as the control module gives it to the voice pool. */
inline KVCtrlMsg noteMessage (int type, int groupId, int note, int velocity = 100, int pitchShift = 0)
{
    KVCtrlMsg msg;
    msg.type = type;
    msg.resolved = true;
    msg.ext.groupId = groupId;
    msg.ext.note = note;
    msg.ext.velocity = velocity;
    msg.ext.pitchShift = pitchShift;
    return msg;
}

/** An instrument that the disk thread serves while it lives. */
class TestInstrument
{
public:
    TestInstrument (bool diskStreaming, int bufferFrames, int maxVoices, KVPluginExtAPI* host, float rate = 44100.0f)
    {
        KVUtility::initTables();
        instrument = std::make_unique<KVInstrument> (1, false, bufferFrames, maxVoices, KVSamplePool::getInstance(), host);
        instrument->initVelocityCurve();
        instrument->setSamplerate (rate);
        instrument->diskStreaming = diskStreaming;
        instrument->audioModule.reInitVoices();   // voices of the wanted kind, at the wanted rate
        KVDSHelper::addInstrument (instrument.get());
    }

    ~TestInstrument()
    {
        KVDSHelper::removeInstrument (instrument.get());
        const KVDSHelper::ScopedSuspend suspended;
        instrument->audioModule.resetAllVoices();
        instrument->audioModule.closeStreamFiles();
    }

    KVInstrument& operator*() { return *instrument; }
    KVInstrument* operator->() { return instrument.get(); }

    void play (KVCtrlMsg msg) { instrument->audioModule.configVoices (msg); }

    /** Renders frames in blocks of the given size; returns the left channel. */
    std::vector<float> render (int frames, int blockSize = 512, std::vector<float>* right = nullptr)
    {
        std::vector<float> left ((size_t) frames), r ((size_t) frames);
        for (int start = 0; start < frames; start += blockSize)
        {
            const int n = std::min (blockSize, frames - start);
            float* channels[2] = { left.data() + start, r.data() + start };
            instrument->beginHostBlock();
            instrument->processAudio (channels, 2, n);
        }
        if (right != nullptr)
            *right = r;
        return left;
    }

    std::unique_ptr<KVInstrument> instrument;
};

/** The generated library in the test instrument folder, written once per process. */
inline juce::File generatedLibrary()
{
    static const juce::File folder = []
    {
        auto f = samplepool_test::instrumentFolder();
        juce::String error;
        if (! KVLibraryWriter::write (f, f.getChildFile ("Tune"), error))
            ADD_FAILURE() << error;
        return f;
    }();
    samplepool_test::instrumentFolder();   // the setting again, should a test have pointed it elsewhere
    return folder;
}

/** Frequency of a periodic signal by normalised autocorrelation around the
    expected period, refined with a parabola through the peak. */
inline double measureFrequency (const float* x, int count, double rate, double expectedHz)
{
    const double expectedLag = rate / expectedHz;
    const int minLag = (int) (expectedLag * 0.8), maxLag = (int) (expectedLag * 1.25) + 2;
    const int window = count - maxLag - 1;
    auto correlation = [&] (int lag)
    {
        double sum = 0.0, a = 0.0, b = 0.0;
        for (int i = 0; i < window; ++i)
        {
            sum += (double) x[i] * x[i + lag];
            a += (double) x[i] * x[i];
            b += (double) x[i + lag] * x[i + lag];
        }
        return sum / std::sqrt (a * b + 1e-30);
    };
    int best = minLag;
    double bestValue = -2.0;
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (const double c = correlation (lag); c > bestValue)
        {
            bestValue = c;
            best = lag;
        }
    const double left = correlation (best - 1), right = correlation (best + 1);
    const double shift = 0.5 * (left - right) / (left - 2.0 * bestValue + right);
    return rate / (best + shift);
}

inline double cents (double measured, double expected) { return 1200.0 * std::log2 (measured / expected); }
} // namespace enginetest

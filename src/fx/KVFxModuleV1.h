#pragma once

#include <juce_dsp/juce_dsp.h>

class KVInstrument;
class KVParameterList;

/** The effects rack: compressor, EQ, delay and reverb in a fixed order. It
    enters itself in the instrument. Until the units exist it passes the
    signal through unchanged. */
class KVFxModuleV1
{
public:
    static constexpr int blockSize = 512;

    KVFxModuleV1 (KVInstrument* instrument, KVParameterList* list);
    ~KVFxModuleV1();

    /** Resets the rack and sets every unit's rate (44100, or the engine rate). */
    void reInit (bool useDefaultRate);

    /** Passes the tempo to the tempo-synced units. */
    void updateBPM (double bpm, int timeSigDenominator);

    void processBlock (juce::dsp::ProcessContextReplacing<float>& context);

    double getSampleRate() const { return sampleRate; }
    double getBpm() const { return bpm; }

private:
    KVInstrument* instrument;
    KVParameterList* parameterList;
    double sampleRate = 44100.0;
    double bpm = 120.0;
    int timeSigDenominator = 4;
};

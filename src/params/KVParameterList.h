#pragma once

#include <juce_core/juce_core.h>

class KVInstrument;
class KVPluginExtAPI;

/** The list of all of an instance's parameters, with the transport state
    the generators share. */
class KVParameterList
{
public:
    KVParameterList (KVPluginExtAPI* api, KVInstrument* instrument);
    virtual ~KVParameterList() = default;

    virtual int getNumParameters() const = 0;
    virtual float getParameter (int id) const = 0;
    /** Stores and applies a value (clamped to the parameter's range). */
    virtual void setParameter (int id, float value) = 0;

    /** Derives the tempo fields from bpm and secondsPerSample. */
    void updateTempoFields (double newBpm, int denominator);

    KVPluginExtAPI* pluginApi;
    KVInstrument* instrument;

    int prepareState = 0;            // 1 once the first prepareToPlay has run
    bool loadingState = false;       // a whole state or preset is being applied
    double bpm = 120.0;
    int timeSigDenominator = 4;
    double sampleRate = 44100.0;
    double secondsPerSample = 1.0 / 44100.0;
    double beatsPerSample = 2.0 / 44100.0;
    double beatsPerSecond = 2.0;
    double beatsPerMillisecond = 0.002;
    bool hostPlaying = false;        // audio thread
    double hostPosition = 0.0;       // audio thread, quarter notes
    juce::String presetText { "Preset" };
};

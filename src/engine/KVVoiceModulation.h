#pragma once

#include <cstdint>

class KVInstrument;

/** The vibrato and tremolo of one voice: a sine LFO whose depth follows the
    modulation wheel and, in automatic mode, a delay, fade-in, hold and decay.
    Audio thread only (turnOn, the render loop, the voice). */
class KVVoiceModulation
{
public:
    /** A linear ramp towards a target over a fixed number of frames (0: at once). */
    struct LinearRamp
    {
        float current = 0.0f, target = 0.0f;
        int framesLeft = 0;
        float step = 0.0f;
        int rampFrames = 0;

        void setTarget (float newTarget);
        float next();
    };

    explicit KVVoiceModulation (const KVInstrument* instrument);

    /** One frame of modulation: advances the LFO and sets gain and pitchFactor. */
    void process();

    /** Clears the record when its voice leaves the modulation. */
    void turnOff();

    void setRate (double hz);

    bool autoMode = true;
    float fadeInMs = 0.0f;
    int32_t engineRateInt = 44100;
    int32_t fadeInFrames = 0, fadeInIndex = 0;
    static constexpr double twoPi = 6.283185307179586;
    double rateHz = 0.0, phase = 0.0, engineRate = 44100.0, phaseIncrement = 0.0;
    bool on = false;
    double fadeInFraction = 0.0;
    float rateTarget = 6.6666665f;
    LinearRamp rateRamp, pitchDepthRamp, volumeDepthRamp;
    float delayMs = 200.0f, attackMs = 300.0f, holdMs = 500.0f, decayMs = 2000.0f;
    float sustain = 0.0f;
    float decayCoef = 0.0f;
    float volumeDepthNow = 0.0f, pitchDepthNow = 0.0f, rateNow = 0.0f;
    float volumeDepthSteady = 0.0f, pitchDepthSteady = 0.0f, rateSteady = 0.0f;
    float gain = 1.0f, pitchFactor = 1.0f;
    float rateScale = 0.98f;
    float volumeDepth = 6.0f;
    float pitchDepth = 1.0f;
    int32_t delayEnd = 0, counter = 0, fadeInEnd = 0, holdEnd = 0;
    const KVInstrument* instrument;
    float wheel = 0.0f, wheelTarget = 0.0f;
};

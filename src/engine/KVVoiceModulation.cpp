/*
 * Turns a sine LFO into the pitch factor and gain of one voice, one frame per process call. The
 * manual branch takes rate and depths from linear ramps, while the automatic one counts frames
 * through a delay, a fade-in with hold, and a decay. Both scale depth by the smoothed wheel,
 * except in the decay, which glides from the depths the hold left.
 */
#include "engine/KVVoiceModulation.h"
#include "engine/KVInstrument.h"
#include "engine/KVVoice.h"

#include <cmath>

void KVVoiceModulation::LinearRamp::setTarget (float newTarget)
{
    target = newTarget;
    if (rampFrames <= 0)
    {
        current = target;
        framesLeft = 0;
        return;
    }
    framesLeft = rampFrames;
    // Starting from current rather than the old target keeps a retarget in mid-ramp free of jumps.
    step = (target - current) / (float) rampFrames;
}

float KVVoiceModulation::LinearRamp::next()
{
    if (framesLeft > 0)
    {
        current += step;
        // Landing exactly on the target drops the rounding error of the summed steps.
        if (--framesLeft == 0)
            current = target;
    }
    return current;
}

KVVoiceModulation::KVVoiceModulation (const KVInstrument* inst) : instrument (inst)
{
    engineRate = inst != nullptr ? (double) inst->sampleRate.load() : 44100.0;
    engineRateInt = (int) engineRate;
    rateRamp.rampFrames = (int) std::floor (0.1 * engineRate);
    rateRamp.current = rateRamp.target = 6.6666665f;
    // One-pole coefficient with a two-second time constant: about 63% of the distance is covered
    // after 2 s.
    decayCoef = 1.0f - std::exp (-1.0f / (2.0f * (float) engineRate));
}

void KVVoiceModulation::setRate (double hz)
{
    rateHz = hz;
    phaseIncrement = twoPi * rateHz / engineRate;
}

void KVVoiceModulation::turnOff()
{
    on = false;
    autoMode = true;
    // The voice's step multiplies by pitchFactor even while modulation is off, so it must return
    // to 1.
    gain = pitchFactor = 1.0f;
    fadeInIndex = 0;
    wheel = wheelTarget = 0.0f;
}

void KVVoiceModulation::process()
{
    if (! on)
        return;

    auto advance = [this]
    {
        wheel = 0.995f * wheel + 0.005f * wheelTarget;
        const double lfoPhase = phase;
        phase += phaseIncrement;
        // One subtraction is enough only while phaseIncrement does not exceed twoPi.
        if (phase > twoPi)
            phase -= twoPi;
        // Shifted to 0..1, so modulation goes one way from the played pitch and level.
        return (float) ((std::sin (lfoPhase) + 1.0) * 0.5);
    };

    float lfo = 0.0f;
    if (! autoMode)
    {
        const float rate = rateRamp.next();
        if ((double) rate != rateHz)
            setRate (rate);
        lfo = advance();
        pitchDepthNow = pitchDepthRamp.next() * wheel;
        volumeDepthNow = volumeDepthRamp.next() * wheel;
    }
    else
    {
        if (counter < delayEnd)
        {
            ++counter;
            // During the delay the phase, wheel, gain and pitchFactor all stay as they were.
            return;
        }
        lfo = advance();
        if (counter < holdEnd)
        {
            if (counter < fadeInEnd && fadeInFrames > 0)
            {
                if (fadeInIndex < fadeInFrames)
                    ++fadeInIndex;
                fadeInFraction = (double) fadeInIndex / (double) fadeInFrames;
            }
            pitchDepthNow = (float) (pitchDepth * wheel * fadeInFraction);
            volumeDepthNow = (float) (volumeDepth * wheel * fadeInFraction);
        }
        else
        {
            volumeDepthNow += (volumeDepthSteady - volumeDepthNow) * decayCoef;
            pitchDepthNow += (pitchDepthSteady - pitchDepthNow) * decayCoef;
            const float newRate = rateNow + (rateSteady - rateNow) * decayCoef;
            if (newRate != rateNow)
            {
                rateNow = newRate;
                setRate (rateNow);
            }
        }
        ++counter;
    }

    pitchFactor = KVVoice::semitoneRatio (lfo * pitchDepthNow);
    const float volume = lfo * volumeDepthNow;
    // Decibels to gain: 6 gives about 2.0, -6 about 0.5.
    gain = volume <= -100.0f ? 0.0f : std::pow (10.0f, 0.05f * volume);
}

/*
 * Copies the modulation parameters into voice records and passes later changes on to the voices
 * under modulation. applyChanges handles the wheel first, because that step decides which voices
 * are in the list that the rate and depth steps then walk. turnOn fills a whole record when a
 * voice joins; the later steps update only the fields that depend on the changed setting.
 */
#include "engine/KVModControl.h"
#include "engine/KVInstrument.h"
#include "engine/KVVoice.h"
#include "params/KVParameterList.h"

#include <algorithm>
#include <cmath>

KVModControl::KVModControl (KVInstrument* inst, KVParameterList* list) : instrument (inst), parameterList (list)
{
    // Up to this many voices, push_back in applyChanges does not allocate.
    voices.reserve (256);
}

float KVModControl::param (int id) const
{
    return parameterList != nullptr ? parameterList->getParameter (id) : 0.0f;
}

void KVModControl::turnOn (KVVoiceModulation& m) const
{
    m.pitchDepth = param (pitchRangeId) * 0.01f;
    m.pitchDepthRamp.setTarget (m.pitchDepth);
    m.volumeDepth = param (volumeRangeId);
    m.volumeDepthRamp.setTarget (m.volumeDepth);
    // The floor of 1 ms keeps the division finite and the rate at most 1000 cycles per second; 200
    // ms gives 5.
    const float period = std::max (1.0f, param (modTimeId));
    m.rateTarget = 1000.0f / period;
    m.rateRamp.setTarget (m.rateTarget);
    m.delayMs = param (startTimeId);
    m.attackMs = param (attackTimeId);
    m.holdMs = param (holdTimeId);
    m.decayMs = param (decayTimeId);
    m.sustain = param (sustainId) * 0.01f;
    // Full sustain leaves the rate as it is, while zero sustain divides it by 1.5, so 6 becomes 4.
    m.rateSteady = m.rateTarget / (1.5f - 0.5f * m.sustain);
    m.wheelTarget = param (wheelId);
    m.pitchDepthSteady = m.pitchDepth * m.sustain;
    m.volumeDepthSteady = m.volumeDepth * m.sustain;
    m.autoMode = param (autoModId) > 0.5f;

    // A voice already under modulation takes the new settings but keeps its phase, counter and
    // envelope boundaries, so its modulation does not restart.
    if (m.on)
        return;
    m.on = true;
    const double f = instrument != nullptr ? (double) instrument->sampleRate.load() : 44100.0;
    m.engineRate = f;
    m.rateRamp.rampFrames = (int) std::floor (0.1 * f);
    m.decayCoef = 1.0f - (float) std::exp (-1.0 / (2.0 * f));
    // The boundaries are cumulative frame counts: at 44100 Hz, a delay of 100 ms, attack of 200 ms
    // and hold of 50 ms end near frames 4410, 13230 and 15435.
    m.delayEnd = (int) (m.delayMs * 0.001 * f);
    m.fadeInEnd = (int) (f * m.attackMs * 0.001 + m.delayEnd);
    m.holdEnd = (int) (m.holdMs * 0.001 * f + m.fadeInEnd);
    m.counter = 0;
    m.volumeDepthNow = m.pitchDepthNow = 0.0f;
    m.gain = m.pitchFactor = 1.0f;
    m.fadeInFraction = 0.0;
    m.engineRateInt = (int) f;
    m.fadeInMs = m.attackMs;
    m.fadeInFrames = (int) ((int) f * m.fadeInMs * 0.001);
    m.phase = 0.0;
    m.rateNow = m.rateTarget * m.rateScale;
    m.setRate (m.rateNow);
}

void KVModControl::applyChanges (const std::vector<KVVoice*>& activeVoices)
{
    // The flag is cleared before the parameter is read, so a change arriving in between sets it
    // again and is picked up by the next call.
    if (wheelChanged.exchange (false))
    {
        const float wheel = param (wheelId);
        if (wheel > 0.001f)
        {
            // Voices are gathered only when modulation starts or the list is empty; further wheel
            // moves keep the list and only update its targets.
            if (! running || voices.empty())
            {
                voices.clear();
                for (auto* voice : activeVoices)
                    if (voice->active && voice->config.respondsToMod)
                    {
                        voices.push_back (voice);
                        turnOn (voice->modulation);
                    }
                running = true;
                lastNote = nextNote;
            }
        }
        else
            running = false;

        // A wheel at or below 0.001 leaves the list filled, so its voices still receive the low
        // target here. The next rise rebuilds the list because running is false.
        for (auto* voice : voices)
        {
            auto& m = voice->modulation;
            m.wheelTarget = wheel;
            m.pitchDepthSteady = m.pitchDepth * m.sustain;
            m.volumeDepthSteady = m.volumeDepth * m.sustain;
        }
    }
    if (rateChanged.exchange (false))
    {
        const float rate = 1000.0f / std::max (1.0f, param (modTimeId));
        for (auto* voice : voices)
        {
            auto& m = voice->modulation;
            m.rateRamp.setTarget (rate);
            m.rateSteady = rate / (1.5f - 0.5f * m.sustain);
        }
    }
    if (volumeDepthChanged.exchange (false))
    {
        const float depth = param (volumeRangeId);
        for (auto* voice : voices)
        {
            auto& m = voice->modulation;
            m.volumeDepth = depth;
            m.volumeDepthRamp.setTarget (depth);
            m.pitchDepthSteady = m.pitchDepth * m.sustain;
            m.volumeDepthSteady = m.volumeDepth * m.sustain;
        }
    }
    if (pitchDepthChanged.exchange (false))
    {
        const float depth = param (pitchRangeId) / 100.0f;
        for (auto* voice : voices)
        {
            auto& m = voice->modulation;
            m.pitchDepth = depth;
            m.pitchDepthRamp.setTarget (depth);
            // The steady depths are products of depth and sustain, so they must follow a new
            // depth: 50 cents at 80 percent sustain gives 0.4.
            m.pitchDepthSteady = m.pitchDepth * m.sustain;
            m.volumeDepthSteady = m.volumeDepth * m.sustain;
        }
    }
}

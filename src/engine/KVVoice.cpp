/*
 * Holds the life cycle of one voice: prepare turns a take and its settings into playback state,
 * rendering advances it, a release call starts the fade, and reset ends it and may start a parked
 * take. Envelope times become per-frame coefficients and frame counts when the voice starts. The
 * per-frame work is delegated to incrementOf, frameOf, runOf and stepLevel. One atomic clock,
 * shared by all voices, orders their starts and fast releases.
 */
#include "engine/KVVoice.h"
#include "engine/KVInstrument.h"
#include "engine/KVSample.h"
#include "generators/KVUtility.h"
#include "plugin/KVConfigurator.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
std::atomic<uint64_t> stealClock { 0 };

// One-pole coefficient: moving by this share of the remaining distance each frame covers about 63
// percent in the given frames. 100 frames give about 0.00995; zero or less gives 1, a jump in one
// frame.
float coefficientFor (double frames)
{
    return frames > 0.0 ? 1.0f - (float) std::exp (-1.0 / frames) : 1.0f;
}

uint64_t framesOrOne (double frames)
{
    // Clamped before the cast, because converting a negative double to unsigned is undefined. The
    // fraction is dropped: 44.1 gives 44, and 0.4 gives 0, which is then raised to 1.
    const auto n = (uint64_t) std::max (0.0, frames);
    return n == 0 ? 1 : n;
}
} // namespace

KVVoice::KVVoice (const KVInstrument* inst, Listener* voiceListener)
    : instrument (inst), listener (voiceListener), modulation (inst)
{
}

uint64_t KVVoice::nextStealTime()
{
    return ++stealClock;
}

float KVVoice::semitoneRatio (float semitones)
{
    // The table has one entry per cent: -24 semitones reads index 0, 0 reads 2400 and 24 reads
    // 4800. Outside that range, or before the table is filled, pow does the work.
    if (semitones >= -24.0f && semitones <= 24.0f && KVUtility::hasInited)
        return KVUtility::PowerOf2_[(int) (semitones * 100.0f) + 2400];
    return std::pow (2.0f, semitones / 12.0f);
}

bool KVVoice::prepare (KVSample* newSample, VoiceConfig& newConfig, KVEnvelopeConfig& newEnvelope, int type, int index)
{
    // A playing voice is refused, so it must go through reset before it can take a new sample.
    if (newSample == nullptr || active)
        return false;

    // The take's file is opened by the disk thread before its first read, not
    // here: the audio thread does no file I/O.
    sample = newSample;
    const double rate = instrument->sampleRate;

    position = newConfig.startPosition;
    // Source frames per output frame: a 48000 Hz take at 44100 Hz gives about 1.088.
    rateRatio = (double) sample->reader.sampleRate / rate;
    pitch = semitoneRatio ((float) sample->info.tune / 100.0f);
    increment = 1.0;

    config = newConfig;
    envelope = newEnvelope;
    attacking = true;
    releasing = false;
    level = 0.0f;
    endRequested = false;

    auto& e = envelope;
    const double releaseSeconds = e.holdPedal ? holdPedalReleaseSeconds : e.releaseTime;
    e.attackCoef = coefficientFor (rate * e.attackTime);
    e.decayCoef = coefficientFor (e.decayTime * rate);
    // The level is in decibels: -6 gives about 0.5, and anything below -97 counts as silence.
    e.sustainGain = e.sustainLevel < -97.0f ? 0.0f : std::pow (10.0f, e.sustainLevel / 20.0f);
    e.releaseCoef = coefficientFor (releaseSeconds * rate);
    e.shortReleaseCoef = coefficientFor (rate * e.shortReleaseTime);
    e.holdFrames = (uint64_t) std::max (0.0, (double) e.holdTime * rate);
    e.holdCounter = 0;   // a stale count would shorten or skip the hold
    e.attackFrames = framesOrOne (rate * e.attackTime);
    e.releaseFrames = framesOrOne (rate * releaseSeconds);
    e.shortReleaseFrames = framesOrOne (rate * e.shortReleaseTime);
    stageCounter = 1.0;
    releaseStartLevel = 0.0f;

    // Changes only the voice's own copy, so the caller's configuration keeps the raw velocity and
    // the curve is applied once per start. The clamp keeps the index within 0 to 127.
    config.velocity = instrument->velocityCurve[(int) juce::jlimit (0.0f, 127.0f, config.velocity)];

    // Both limits are counted from frameOffset: 100000 frames with an offset of 2000 end at 98000.
    sampleEnd = (double) sample->reader.numFrames - (double) config.frameOffset;
    streamStart = (double) sample->preloadEnd - (double) config.frameOffset;

    const int tune = instrument->masterTune;
    // Only 430 to 450 is honoured, reading table entries 10 to 30; 440 needs no correction.
    if (tune != 440 && tune >= 430 && tune <= 450)
        pitch *= semitoneRatio ((float) KVUtility::MasterDetuneCents[tune - 420] / 100.0f);
    pitch *= semitoneRatio ((float) config.pitchShift);
    // Comes after the last change to pitch; the 1.0 set earlier is only a placeholder.
    computeIncrement();

    layerType = type;
    layerIndex = index;
    quickRelease = false;
    active = true;
    startTime = stealTime = nextStealTime();
    return true;
}

void KVVoice::computeIncrement()
{
    increment = incrementOf (*this);
}

bool KVVoice::processFrame (float* left, float* right)
{
    return frameOf (*this, left, right);
}

int KVVoice::renderRun (float* left, float* right, int frames)
{
    return runOf (*this, left, right, frames);
}

void KVVoice::configureFrame (float& left, float& right)
{
    instrument->configurator->configVoiceSamples1 (left, right, sample, this);
}

bool KVVoice::shapingForRun (KVVoiceShaping& shaping) const
{
    return instrument->configurator->shapingForRun (*this, shaping);
}

void KVVoice::applyModulation (float* left, float* right)
{
    modulation.process();
    *left *= modulation.gain;
    *right *= modulation.gain;
}

void KVVoice::stepEnvelope()
{
    // Steps a local copy of the state; each field must be written back, or that part of the
    // envelope would stand still.
    EnvelopeNow s { level, stageCounter, envelope.holdCounter, attacking };
    stepLevel (s, envelope, releasing, releaseStartLevel);
    level = s.level;
    stageCounter = s.stageCounter;
    envelope.holdCounter = s.holdCounter;
    attacking = s.attacking;
}

void KVVoice::reset()
{
    onReset();
    // Must be cleared before the pending start below, since prepare refuses an active voice.
    active = false;
    position = 0.0;
    increment = 0.0;
    if (listener != nullptr)
        listener->onVoiceReset (this);

    if (pendingStart)
    {
        auto* next = pendingSample;
        // The slot is emptied first, so one request starts one note. If the parked take is null,
        // prepare declines and the voice stays idle.
        pendingSample = nullptr;
        pendingStart = false;
        pendingEnvelope.curveShape = pendingCurveShape;
        prepare (next, pendingConfig, pendingEnvelope, pendingLayerType, pendingLayerIndex);
    }
}

void KVVoice::startRelease()
{
    releasing = true;
    attacking = false;
    // The fade starts from the present level, so a release during the attack does not jump.
    releaseStartLevel = level;
    stageCounter = 1.0;
}

bool KVVoice::applyShortRelease()
{
    auto& e = envelope;
    // The larger coefficient is the faster one, so this never slows a release. A voice already
    // releasing restarts its fade only if the short one has fewer frames: 441 replaces 4410, but
    // 8820 does not. True means the release began here.
    e.releaseCoef = std::max (e.releaseCoef, e.shortReleaseCoef);
    if (releasing)
    {
        if (e.shortReleaseFrames < e.releaseFrames)
        {
            e.releaseFrames = e.shortReleaseFrames;
            startRelease();
        }
        quickRelease = true;
        return false;
    }
    e.releaseFrames = e.shortReleaseFrames;
    quickRelease = true;
    startRelease();
    return true;
}

void KVVoice::applyFastRelease()
{
    auto& e = envelope;
    const double rate = instrument->sampleRate;
    stealTime = nextStealTime();
    e.shortReleaseTime = 0.001f;
    e.releaseCoef = e.shortReleaseCoef = coefficientFor (0.001 * rate);
    e.shortReleaseFrames = framesOrOne (0.001 * rate);
    // A voice not yet releasing keeps sounding; its new short values wait for applyShortRelease.
    if (releasing)
        startRelease();
}

void KVVoice::fadeOut (float seconds)
{
    // Done even for an idle voice, so no parked note starts once the fade has ended.
    clearPendingStart();
    if (! active)
        return;
    auto& e = envelope;
    const double frames = (double) seconds * instrument->sampleRate;
    e.releaseFrames = e.shortReleaseFrames = framesOrOne (frames);
    e.releaseCoef = e.shortReleaseCoef = coefficientFor (frames);
    config.held = false;
    quickRelease = true;
    startRelease();
}

void KVVoice::setPendingStart (KVSample* next, const VoiceConfig& nextConfig, const KVEnvelopeConfig& nextEnvelope,
                               int type, int index)
{
    // There is one slot: a second call before reset replaces the first.
    pendingStart = true;
    pendingSample = next;
    pendingConfig = nextConfig;
    pendingEnvelope = nextEnvelope;
    pendingCurveShape = nextEnvelope.curveShape;
    pendingLayerType = type;
    pendingLayerIndex = index;
}

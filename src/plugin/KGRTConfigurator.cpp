/*
 * Turns sample groups and parameter values into start offsets, envelopes and gains, and processes
 * the instrument's channels in place. Preparing a voice fixes its envelope and attack gain; the
 * per-frame shaping then reads that gain and glides it towards the pick divisor. Further hooks
 * apply pan and master gain, the stereo sound mode, the amp and the rack. Groups are chosen by
 * number, and the group ranges in different methods have to agree. The level smoothers are shared
 * and step on each read, so the number and order of reads matter. Both voice lists hold plain
 * pointers, which onVoiceReset takes out.
 */
#include "plugin/KGRTConfigurator.h"
#include "amp/graph/SwitchableAmpProcessor.h"
#include "engine/KVInstrument.h"
#include "engine/KVSample.h"
#include "engine/KVSamplePool.h"
#include "fx/KVFxModuleV1.h"
#include "generators/KVUtility.h"
#include "params/KVParamFloat.h"
#include "params/LocalParameters.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVProperty.h"

#include <algorithm>
#include <cmath>

namespace
{
// Parameter ids the policy reads.
enum ParamId
{
    // The ids read through smoothed() (0, 1, 2, 10, 11, 12 and 24) lie below smoothedIdLimit. An
    // id at or above that limit would fall back to its plain value and jump instead of gliding.
    mic1Vol = 0, mic2Vol = 1, masterVol = 2, pickRatio = 5, pickHum = 6, doublingWidth = 8, doublingToggle = 9,
    relGain = 10, fxGain = 11, frGain = 12, adsrSwitch = 21, bodyResponse = 22, muteDepth = 23, strokeVol = 24,
    fxBypassed = 60, soundMode = 299, holdPedal = 307, startTime = 321, attackTime = 322, decayTime = 323,
    sustainDb = 324, releaseTime = 325
};

// Both ends belong to the range.
bool inRange (int g, int low, int high) { return g >= low && g <= high; }

bool isPickAttackGroup (int g)
{
    return inRange (g, 50, 55) || inRange (g, 62, 67) || inRange (g, 79, 84);
}
} // namespace

KGRTConfigurator::KGRTConfigurator (KVInstrument* inst, KNGParameterList* list)
    : instrument (inst), parameterList (list), modControl (inst, list)
{
    releasingVoices.reserve (256);
    // The instrument keeps a pointer into this object, so it must not use modControl after the
    // configurator is gone.
    if (instrument != nullptr)
        instrument->modControl = &modControl;
    // Parameters that are missing or not floats leave a null entry, which smoothed() replaces with
    // the plain value.
    if (parameterList != nullptr)
        for (int id = 0; id < smoothedIdLimit; ++id)
            smoothers[(size_t) id] = dynamic_cast<KVParamFloat*> (parameterList->getParam (id));
    // Comes after the table is filled, because it also settles the smoothers found there.
    setSampleRate (instrument != nullptr ? (double) instrument->sampleRate.load() : 44100.0);
}

void KGRTConfigurator::setSampleRate (double newRate)
{
    rate = newRate > 0.0 ? newRate : 44100.0;
    // The glide keeps exp(-2.2), about 11 %, of its distance after 3 ms. At 44100 Hz that is 132.3
    // frames, so the coefficient is about 0.9835 per frame.
    attackGlide = std::exp (-2.2f / (float) (rate * 0.003));
    // The level smoothers glide to a value changed while the audio runs.
    // Nothing sounds before this: started from zero, they faded the first
    // notes of a new instance in over 20 ms and took their pick attack away.
    for (auto* smoother : smoothers)
        if (smoother != nullptr)
            smoother->settleSmoother();
    if (parameterList != nullptr)
    {
        parameterList->panGainLeft.settleSmoother();
        parameterList->panGainRight.settleSmoother();
    }
}

// Without a parameter list every parameter reads as 0.
float KGRTConfigurator::value (int id) const
{
    return parameterList != nullptr ? parameterList->getParameter (id) : 0.0f;
}

// Each call moves the smoother one step, so a caller that needs the same value twice must keep it
// in a local.
float KGRTConfigurator::smoothed (int id) const
{
    if (id >= 0 && id < smoothedIdLimit && smoothers[(size_t) id] != nullptr)
        return smoothers[(size_t) id]->advanceSmoother();
    return value (id);
}

void KGRTConfigurator::configuratorInitOrReset()
{
    // Clearing a vector keeps its capacity, so the audio thread can go on appending without
    // allocating.
    releasingVoices.clear();
    modControl.voices.clear();
}

// Fills in the voice's start position, envelope and attack gain from the sample's group, then lets
// a strummed note override parts of the envelope. The order matters: later steps overwrite or add
// to what the group branches set.
void KGRTConfigurator::configVoicePreparation (KVVoice::VoiceConfig& config, KVSample* sample,
                                               KVEnvelopeConfig& envelope, KVCtrlExt& note, KVVoice* voice, int) const
{
    const double fs = instrument->sampleRate;
    const int g = sample->info.groupId;

    // Start positions are in frames, and adding 0.5 before the cast rounds to the nearest one.
    // Groups 1 to 12 skip a fixed 40 ms, 1764 frames at 44100 Hz; groups outside both ranges skip
    // startTime milliseconds, so 10 ms gives 441.
    if (inRange (g, 19, 25) || inRange (g, 29, 34) || inRange (g, 36, 47))
        config.startPosition = 0.0;
    else if (inRange (g, 1, 12))
        config.startPosition = (double) (int) (0.04 * fs + 0.5);
    else
        config.startPosition = (double) (int) (value (startTime) * fs / 1000.0 + 0.5);

    // The times are converted from milliseconds to seconds here; the sustain value is passed on as
    // it is.
    const float a = value (attackTime) / 1000.0f, d = value (decayTime) / 1000.0f;
    const float r = value (releaseTime) / 1000.0f, s = value (sustainDb);
    // These groups take decay, sustain and release from the parameters but a fixed 5 ms attack.
    // The lower limits keep a parameter at 0 from giving a stage of no length.
    if (inRange (g, 1, 12) || inRange (g, 29, 34) || inRange (g, 36, 47))
    {
        envelope.attackTime = 0.005f;
        envelope.decayTime = std::max (d, 0.02f);
        envelope.sustainLevel = s;
        envelope.releaseTime = std::max (r, 0.001f);
    }
    else if (inRange (g, 19, 26) || g == 28 || g == 35 || g == 48 || g == 49 || inRange (g, 74, 78))
    {
        // These groups ignore the envelope parameters altogether and get a release of 10 seconds.
        envelope.attackTime = 0.005f;
        envelope.decayTime = 0.5f;
        envelope.sustainLevel = 0.0f;
        envelope.releaseTime = 10.0f;
    }
    else
    {
        envelope.attackTime = std::max (a, 0.001f);
        envelope.decayTime = std::max (d, 0.02f);
        envelope.sustainLevel = s;
        envelope.releaseTime = std::max (r, 0.001f);
    }
    envelope.shortReleaseTime = 0.05f;
    // The listed groups start without the hold pedal whatever its position.
    envelope.holdPedal = value (holdPedal) > 0.5f && ! (g == 0 || g == 48 || g == 49 || inRange (g, 19, 28));

    // Runs after the group branches, so a strummed note replaces their release, and with
    // adsrSwitch on also their decay and sustain.
    if (note.strummed)
    {
        envelope.shortReleaseTime = 0.25f;
        if (value (adsrSwitch) != 0.0f)
        {
            // The mute depth is kept in seconds and read in milliseconds.
            envelope.attackTime = std::max (envelope.attackTime, 0.001f);
            envelope.decayTime = std::max (value (muteDepth) / 1000.0f, 0.02f);
            envelope.sustainLevel = -40.0f;
            envelope.releaseTime = 0.25f;
            envelope.holdPedal = false;
        }
        else
            envelope.releaseTime = std::max (value (bodyResponse), 0.001f);
    }

    // Added after the lower limits and the strum override, so it delays whichever attack was
    // chosen.
    envelope.attackTime += note.attackOffset;

    if (isPickAttackGroup (note.groupId))
    {
        // A stored ratio outside its range (a hand-edited state) must not divide by 0.
        const float p = juce::jlimit (1.0f, 3.0f, value (pickRatio));
        const float h = value (pickHum);
        // Gives -10 to 10 after the subtraction, so x is the pick ratio plus or minus at most
        // pickHum, held in 1 to 3. With p = 2 and h = 0.5, a draw of 20 gives x = 2.5 and a gain
        // of 0.8; a draw of 0 gives x = 1.5 and 1.33.
        const auto random = (int) (KVUtility::xorshift() % 21);
        const float x = juce::jlimit (1.0f, 3.0f, (float) (random - 10) * h / 10.0f + p);
        // configVoiceSamples1 divides by this value during the attack and by p after it, so the
        // attack ends up x times as loud as the rest.
        config.attackGain = p / x;
    }
    else
        config.attackGain = 1.0f;

    if (config.respondsToMod && modControl.running && voice != nullptr)
    {
        // A voice is listed once and only while there is room, so push_back does not reallocate.
        // When it is already listed or the list is full, its modulation is not turned on here.
        auto& listed = modControl.voices;
        if (std::find (listed.begin(), listed.end(), voice) == listed.end() && listed.size() < listed.capacity())
        {
            listed.push_back (voice);
            modControl.turnOn (voice->modulation);
            modControl.lastNote = config.note;
        }
    }
}

bool KGRTConfigurator::voiceRendersAlone (const KVVoice& voice) const
{
    // These groups read a smoothed level, and every read moves the smoother
    // on: voices of them must render frame by frame, in turn.
    if (voice.sample == nullptr)
        return true;
    const int g = voice.sample->info.groupId;
    // Must name every group for which configVoiceSamples1 calls smoothed(). A group left out would
    // be accepted by shapingForRun and play at gain 1 instead of its level.
    const bool smoothedLevel = g == 0 || inRange (g, 19, 28) || g == 35 || g == 48 || g == 49 || inRange (g, 74, 78);
    return ! smoothedLevel;
}

float KGRTConfigurator::pickDivisor() const
{
    // The lower limit of 1 also covers a missing parameter list, where value() returns 0, so
    // callers can divide by the result.
    return juce::jlimit (1.0f, 3.0f, value (pickRatio));
}

bool KGRTConfigurator::shapingForRun (const KVVoice& voice, KVVoiceShaping& shaping) const
{
    // The groups a run may hold have a fixed gain: what configVoiceSamples1
    // does to their frames, with the parameters read once for the run.
    if (voice.sample == nullptr || ! voiceRendersAlone (voice))
        return false;
    const int g = voice.sample->info.groupId;
    // Has to match the fixed gains in configVoiceSamples1, or a voice would change level depending
    // on how it is rendered.
    shaping.gain = inRange (g, 1, 12) ? 1.2f : 1.0f;
    shaping.pickRatio = pickDivisor();
    shaping.attackGlide = attackGlide;
    return true;
}

// Shapes one frame: the group picks a gain, and the pick divisor lowers what follows the attack.
// The glide state lives in the voice's own config, so frames must arrive in order.
void KGRTConfigurator::configVoiceSamples1 (float& left, float& right, KVSample* sample, KVVoice* voice) const
{
    const int g = sample->info.groupId;
    float gain = 1.0f;
    if (g == 0)
        gain = 2.0f * smoothed (frGain);
    else if (inRange (g, 1, 12))
        gain = 1.2f;
    else if (g == 19 || g == 27 || g == 35 || g == 48 || g == 49)
        gain = smoothed (fxGain);
    else if (inRange (g, 20, 25))
        gain = smoothed (relGain);
    else if (g == 26 || g == 28)
        gain = 2.0f * smoothed (fxGain);
    else if (inRange (g, 74, 78))
        gain = smoothed (strokeVol);

    const float p = pickDivisor();
    float divisor = p;
    // An offset of 0 means the sample has no marked attack, and the whole of it is divided by p.
    if (sample->info.attackOffset != 0)
    {
        if (voice->position >= (double) sample->info.attackOffset)
        {
            // One-pole step towards p. With p = 2, an attack gain of 1 and c = 0.9835, the first
            // frame past the offset gives about 1.0165, so the level falls smoothly instead of
            // dropping by half at once.
            const float c = attackGlide;
            voice->config.attackGain = (1.0f - c) * p + c * voice->config.attackGain;
        }
        divisor = voice->config.attackGain;
    }
    left = left * gain / divisor;
    // The voice leaves as mono: the incoming right value is replaced.
    right = left;
}

void KGRTConfigurator::configInstSamples1 (float& left, float& right) const
{
    if (parameterList == nullptr)
        return;
    left *= parameterList->panGainLeft.advanceSmoother();
    right *= parameterList->panGainRight.advanceSmoother();
    // Read once into a local, since a second read would step the smoother and give the two sides
    // different gains.
    const float master = smoothed (masterVol);
    left *= master;
    right *= master;
}

void KGRTConfigurator::configSoundMode (std::vector<std::vector<std::vector<float>>>& layers, int numFrames,
                                        KVFxModuleV1* fx, int)
{
    // Applied before the early returns below, so a pedal change gets through in every sound mode.
    applyLiveEnvelopes();

    auto& l = layers[0][0];
    auto& r = layers[0][1];
    const bool doubling = value (doublingToggle) > 0.5f;
    const int mode = (int) value (soundMode);

    if (doubling || mode == 1)
    {
        for (int f = 0; f < numFrames; ++f)
        {
            // Two reads per frame, as in the mode 0 loop, so the mic1Vol smoother moves at the
            // same speed in both branches.
            l[(size_t) f] *= smoothed (mic1Vol);
            r[(size_t) f] *= smoothed (mic1Vol);
        }
        return;
    }
    // Modes other than 0 and 1 leave the channels unchanged.
    if (mode != 0)
        return;

    // The second microphone: the right channel's high-passed, brightened and
    // 2 ms delayed copy, added to one side and taken from the other. Without
    // a rack there is no second microphone's path.
    if (fx != nullptr)
    {
        fx->soundModeHighPass.processMono (numFrames, r.data());
        fx->soundModeShelf.process (0, r.data(), r.data(), numFrames);
    }
    for (int f = 0; f < numFrames; ++f)
    {
        const float a = smoothed (mic1Vol), b = smoothed (mic1Vol), c = smoothed (mic2Vol);
        // From here on the right buffer holds only the side signal. Without a rack it is 0, and
        // both outputs become the scaled left channel.
        r[(size_t) f] *= fx != nullptr ? b * c * 0.5f : 0.0f;
        l[(size_t) f] *= a;
    }
    if (fx != nullptr)
    {
        fx->soundModeLine.beginBlock();
        fx->soundModeLine.process (r.data(), numFrames);
    }
    for (int f = 0; f < numFrames; ++f)
    {
        // Both inputs are saved first because both outputs need them. With main = 0.5 and d = 0.1
        // the sides become 0.4 and 0.6; their sum is 1.0, so d cancels in mono.
        const float main = l[(size_t) f], d = r[(size_t) f];
        l[(size_t) f] = main - d;
        r[(size_t) f] = main + d;
    }
}

void KGRTConfigurator::configInstAmp (float** channels, int numChannels, int numFrames, SwitchableAmpProcessor* amp)
{
    if (amp != nullptr && numChannels == 2)
        amp->process (numFrames, channels);
}

void KGRTConfigurator::configInstFX1 (float** channels, int numChannels, int numFrames, KVFxModuleV1* fx) const
{
    // Doubling: the right channel leaves the rack's line late by the width.
    if (fx != nullptr && numChannels >= 2 && value (doublingToggle) > 0.5f)
    {
        fx->doublingLine.beginBlock();
        fx->doublingLine.process (channels[1], numFrames);
    }

    // The rack runs while it is on, or while its EQ or reverb fades out.
    if (fx != nullptr)
        fx->takeHandOvers();
    if (fx == nullptr || numChannels != 2 || ! fx->needsProcessing())
        return;
    // Works through the buffer in pieces of at most blockSize frames, the last one possibly
    // shorter. The pieces point into the caller's channels, so the result lands in place.
    for (int start = 0; start < numFrames; start += KVFxModuleV1::blockSize)
    {
        const int n = std::min (KVFxModuleV1::blockSize, numFrames - start);
        float* chunk[2] = { channels[0] + start, channels[1] + start };
        juce::dsp::AudioBlock<float> block (chunk, 2, (size_t) n);
        juce::dsp::ProcessContextReplacing<float> context (block);
        fx->processBlock (context);
    }
}

void KGRTConfigurator::configLiveVoiceEnvelope (KVVoice*, KVEnvelopeConfig::EnvType, float, int, int)
{
    // Called on the thread that sets the hold pedal: the release fields of
    // voices being rendered are changed by the audio thread instead.
    liveEnvelopeChanged.store (true);
}

void KGRTConfigurator::applyLiveEnvelopes() const
{
    // The flag is cleared before the voices are visited, so a change made meanwhile raises it
    // again and is picked up by the next call.
    if (! liveEnvelopeChanged.exchange (false))
        return;
    // A voice already fading quickly (a cut string, a stop, a panic) keeps its fade.
    for (auto* voice : instrument->audioModule.getActiveVoices())
        if (voice->active && ! (voice->releasing && voice->quickRelease))
            updateLiveEnvelope (voice);
}

// Recomputes the release from the pedal and the voice's release time, as n frames. A release of
// 0.1 s at 44100 Hz gives n = 4410 and a coefficient of about 0.000227.
void KGRTConfigurator::updateLiveEnvelope (KVVoice* voice) const
{
    auto& e = voice->envelope;
    e.holdPedal = value (holdPedal) > 0.5f;
    double n = e.holdPedal ? KVVoice::holdPedalReleaseSeconds * rate : rate * e.releaseTime;
    // A release time of 0 would divide by zero below; one frame gives a coefficient of about 0.63.
    if (e.releaseTime == 0.0f && ! e.holdPedal)
        n = 1.0;
    e.releaseCoef = 1.0f - (float) std::exp (-1.0 / n);
    e.releaseFrames = std::max<uint64_t> (1, (uint64_t) n);
}

// Keeps the releasing voices in the order they were reported. From releasingLimit on, each new one
// hurries the oldest that is not yet fading quickly; that voice stays listed until its reset, so
// the list can grow past 50.
void KGRTConfigurator::onVoiceStartRelease (KVVoice* voice)
{
    if (std::find (releasingVoices.begin(), releasingVoices.end(), voice) != releasingVoices.end())
        return;

    if ((int) releasingVoices.size() >= releasingLimit)
    {
        auto oldest = std::find_if (releasingVoices.begin(), releasingVoices.end(),
                                    [] (const KVVoice* v) { return ! v->quickRelease; });
        if (oldest != releasingVoices.end())
        {
            auto* u = *oldest;
            if (u->active && u->config.releasable)
            {
                auto& e = u->envelope;
                // Taking the larger coefficient means hurrying a voice cannot slow down a release
                // that is already faster.
                e.releaseCoef = std::max (e.releaseCoef, e.shortReleaseCoef);
                if (u->releasing)
                {
                    if (e.shortReleaseFrames < e.releaseFrames)
                    {
                        // The shorter fade restarts from the present level, so the voice does not
                        // jump back to where its release began.
                        e.releaseFrames = e.shortReleaseFrames;
                        u->releaseStartLevel = u->level;
                        u->stageCounter = 1.0;
                    }
                    u->quickRelease = true;
                }
                else
                {
                    // Length and flag are set before startRelease(), so they are in place when the
                    // release begins.
                    e.releaseFrames = e.shortReleaseFrames;
                    u->quickRelease = true;
                    u->startRelease();
                }
            }
        }
    }

    // The capacity covers every voice: appending never allocates.
    if (releasingVoices.size() < releasingVoices.capacity())
        releasingVoices.push_back (voice);
}

// Takes the voice out of both lists, so neither keeps a pointer to a voice that has been reset.
// One erase is enough for the releasing list, which holds no duplicates, and it keeps the others
// in order.
void KGRTConfigurator::onVoiceReset (KVVoice* voice)
{
    auto it = std::find (releasingVoices.begin(), releasingVoices.end(), voice);
    if (it != releasingVoices.end())
        releasingVoices.erase (it);

    if (voice->modulation.on)
    {
        voice->modulation.turnOff();
        auto& listed = modControl.voices;
        listed.erase (std::remove (listed.begin(), listed.end(), voice), listed.end());
    }
}

// Sets attack offsets from a text file with one sample per line. No folder or no file counts as
// success; a malformed line or an unknown sample stops with false, and offsets already set stay
// set.
bool KGRTConfigurator::loadSampleHelper1 (std::string dbName)
{
    const auto appName = juce::String (LocalAppInfo::getInstance().getAppName());
    const auto folder = KVProperty::readKey ("inst", appName, "InstDir").toString();
    if (folder.isEmpty())
        return true;
    const juce::File file (folder + "/attack-" + juce::String (dbName) + ".dat");
    if (! file.existsAsFile())
        return true;

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    auto* pool = KVSamplePool::getInstance();
    for (const auto& line : lines)
    {
        if (line.isEmpty())
            continue;   // the line break after the last line
        juce::StringArray tokens;
        tokens.addTokens (line, "|", "");
        if (tokens.size() != 2)
            return false;
        juce::StringArray parts;
        // A hyphen inside the first field would give more than four parts and fail the load.
        parts.addTokens (tokens[0], "-", "");
        if (parts.size() != 4)
            return false;
        // The last two fields count from 1 in the file and from 0 in the pool: "A-40-1-3|1200"
        // asks for A, 40, 0, 2 and sets the offset to 1200.
        auto* sample = pool->getSample (dbName, parts[0].toStdString(), parts[1].getIntValue(),
                                        parts[2].getIntValue() - 1, parts[3].getIntValue() - 1);
        if (sample == nullptr)
            return false;
        sample->info.attackOffset = tokens[1].getIntValue();
    }
    return true;
}

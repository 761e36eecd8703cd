#include "engine/KVInstrument.h"
#include "engine/KVControlModule.h"
#include "engine/KVDSVoice.h"
#include "engine/KVModControl.h"
#include "engine/KVVoice.h"
#include "plugin/KVConfigurator.h"
#include "generators/KVClock.h"

#include <cmath>
#include <iostream>

juce::CriticalSection KVInstrument::instrumentCreateFinishCS_;

void KVLevelMeter::update (float x)
{
    if (x >= envelope)
    {
        state = 0;
        coefficient = 0.0f;
        envelope = envelope * (1.0f - attack) + x * attack;
        peak = std::max (envelope, peak * (1.0f - peakDecay));
        return;
    }
    if (state == 0)
    {
        state = 1;
        peak = std::max (peak, envelope);
    }
    coefficient = release;
    envelope *= 1.0f - release;
    peak *= 1.0f - peakDecay;
}

void KVLevelMeter::setSampleRate (float rate)
{
    attack = 1.0f - std::exp (-2.2f / (0.01f * rate));
    release = 1.0f - std::exp (-2.2f / (0.3f * rate));
    peakDecay = 1.0f - std::exp (-2.2f / (0.8f * rate));
    state = 0;
}

KVInstrument::KVInstrument (int channels, bool streaming, int bufferFrames, int voices,
                            KVSamplePool* pool, KVPluginExtAPI* api)
    : numChannels (channels), diskStreaming (streaming), dsBufferFrames (bufferFrames),
      maxVoices (voices), audioModule (this, pool), pluginApi (api)
{
    audioModule.initVoices (diskStreaming);
    layerBuffers.assign (6, std::vector<std::vector<float>> (2, std::vector<float> (sliceFrames, 0.0f)));
    midiEvents.reserve (maxEvents);
    spareClockNodes.assign (spareClockNodeCount, nullptr);
    midiOut.ensureSize (2048);
}

KVInstrument::~KVInstrument()
{
    std::cerr << "~KVInstrument out" << std::endl;
}

void KVInstrument::initVelocityCurve()
{
    for (int v = 0; v < 128; ++v)
        velocityCurve[v] = (float) v / 127.0f;
}

void KVInstrument::processAudio (float* const* channels, int channelCount, int numFrames)
{
    if (channelCount < 1 || channelCount > 2)
        return;

    float* slice[2] = { nullptr, nullptr };
    for (int start = 0; start < numFrames; start += sliceFrames)
    {
        const int n = std::min (sliceFrames, numFrames - start);
        for (int ch = 0; ch < channelCount; ++ch)
            slice[ch] = channels[ch] + start;

        processBlock (slice, channelCount, n);

        for (auto& event : midiEvents)
            event.samplePosition -= n;
        sliceStart += n;
        blockFrame = sliceStart;
    }
}

void KVInstrument::beginHostBlock (int hostFrames)
{
    sliceStart = 0;
    blockFrame = 0;
    hostBlockFrames = hostFrames;
    blockRendered = false;
    clockThread.store (juce::Thread::getCurrentThreadId());
}

void KVInstrument::processBlock (float* const* channels, int channelCount, int numFrames)
{
    juce::ScopedNoDenormals noDenormals;

    if (controlModule != nullptr)
    {
        controlModule->checkAndUpdateRiff();
        controlModule->checkAndUpdatePattern();
    }

    for (int ch = 0; ch < channelCount; ++ch)
        juce::FloatVectorOperations::clear (channels[ch], numFrames);

    if (modControl != nullptr)
        modControl->applyChanges (audioModule.getActiveVoices());

    for (int f = 0; f < numFrames;)
    {
        currentFrame = f;
        blockFrame = sliceStart + f;
        frameCounter = frameCounter > 999999 ? 0 : frameCounter + 1;

        bool eventsHere = false;
        for (auto& event : midiEvents)
        {
            if (event.samplePosition != f || controlModule == nullptr)
                continue;
            eventsHere = true;
            if (isPanic (event))
            {
                panic();
                continue;
            }
            KVCtrlMsg msg;
            controlModule->processMidi (event, msg);
            convertMessageToMidi (msg);
            audioModule.configVoices (msg);
        }
        // A wheel moved by this frame's events acts from this frame, as a
        // note does, not from the next slice: where a slice starts depends on
        // the host's blocks.
        if (eventsHere && modControl != nullptr)
            modControl->applyChanges (audioModule.getActiveVoices());

        tickClocks();

        const int run = voiceRunLength (f, numFrames);
        if (run <= 1)
        {
            FrameSums sums;
            mixVoices (sums);
            sumLayers (f, sums);
            audioModule.removeEndedVoices();
            ++f;
            continue;
        }

        mixVoiceRun (run);
        for (int k = 0; k < run; ++k)
        {
            if (k > 0)
            {
                // What the frame-by-frame loop would have counted for these frames.
                currentFrame = f + k;
                blockFrame = sliceStart + f + k;
                frameCounter = frameCounter > 999999 ? 0 : frameCounter + 1;
            }
            sumLayers (f + k, runSums[(size_t) k]);
        }
        audioModule.removeEndedVoices();
        f += run;
    }

    finishSlice (channels, channelCount, numFrames);
    activeVoiceCount = (int32_t) audioModule.getActiveVoices().size();
}

int KVInstrument::voiceRunLength (int f, int numFrames)
{
    // A run ends before the next event; no clock may be running (a clock can
    // start or end notes at any frame); and every voice must render on its
    // own: no voice waits to start a stolen note, none is modulated, none
    // shares state with others through the configurator.
    int end = numFrames;
    if (controlModule != nullptr)
        for (const auto& event : midiEvents)
            if (event.samplePosition > f && event.samplePosition < end)
                end = event.samplePosition;
    if (end - f <= 1)
        return 1;
    if (! clocks.empty())
        return 1;
    for (const auto* voice : audioModule.getActiveVoices())
        if (voice->active
            && (voice->pendingStart || voice->modulation.on
                || (configurator != nullptr && ! configurator->voiceRendersAlone (*voice))))
            return 1;
    return end - f;
}

void KVInstrument::mixVoiceRun (int frames)
{
    // Voices add to their bus slot by slot, a run at a time (a slot is
    // cleared when a voice first adds to it); the slots in use are then
    // gathered into the frames' sums, in the same order of voices.
    std::fill_n (runSums.begin(), frames, FrameSums {});
    runSlotsUsed = 0;
    runFrames = frames;
    for (auto* voice : audioModule.getActiveVoices())
    {
        const int count = voice->renderRun (runLeft.data(), runRight.data(), frames);
        addVoiceRun (*voice, count);
    }
    for (int slot = 0; slot < busSlots; ++slot)
    {
        if ((runSlotsUsed & (1u << slot)) == 0)
            continue;
        const float* bus = runBuses[(size_t) slot].data();
        const auto offset = reinterpret_cast<char*> (&slotOf (runSums[0], slot)) - reinterpret_cast<char*> (&runSums[0]);
        for (int k = 0; k < frames; ++k)
            *reinterpret_cast<float*> (reinterpret_cast<char*> (&runSums[(size_t) k]) + offset) = bus[k];
    }
}

float& KVInstrument::slotOf (FrameSums& sums, int slot)
{
    static_assert (sizeof (FrameSums::layerMain) == sizeof (float) * 2 * KVAudioModule::maxExtraLayers,
                   "one pair of slots per extra layer");
    switch (slot)
    {
        case 0: return sums.mainLeft;
        case 1: return sums.mainRight;
        case 2: return sums.bendLeft;
        case 3: return sums.bendRight;
        default: break;
    }
    const int pairs = 2 * KVAudioModule::maxExtraLayers;
    return slot < 4 + pairs ? sums.layerMain[slot - 4] : sums.layerBend[slot - 4 - pairs];
}

void KVInstrument::addVoiceRun (const KVVoice& voice, int count)
{
    // The bus a voice's frames go to is the same through a run: it is chosen
    // once here, where addVoiceFrame chooses it per frame. (Adding the 0 that
    // addVoiceFrame adds to the other side with doubling changes no sum: a
    // sum that starts at +0 is never -0.)
    const int layer = voice.layerIndex;
    const bool bend = voice.config.bendBus;
    int left = bend ? 2 : 0;
    if (layer > 0 && layer <= KVAudioModule::maxExtraLayers)
        left = 4 + (bend ? 2 * KVAudioModule::maxExtraLayers : 0) + 2 * (layer - 1);
    const int right = left + 1;

    auto add = [this, count] (int slot, const float* from)
    {
        float* to = runBuses[(size_t) slot].data();
        if ((runSlotsUsed & (1u << slot)) == 0)
        {
            std::fill_n (to, runFrames, 0.0f);
            runSlotsUsed |= 1u << slot;
        }
        for (int k = 0; k < count; ++k)
            to[k] += from[k];
    };
    if (! doubling)
    {
        add (left, runLeft.data());
        add (right, runRight.data());
    }
    else
        add (voice.layerType == 0 ? left : right, runLeft.data());
}

void KVInstrument::mixVoices (FrameSums& sums)
{
    for (auto* voice : audioModule.getActiveVoices())
    {
        float l = 0.0f, r = 0.0f;
        if (voice->processFrame (&l, &r))
            addVoiceFrame (*voice, l, r, sums);
    }
}

void KVInstrument::addVoiceFrame (const KVVoice& voice, float l, float r, FrameSums& sums) const
{
    // With doubling every voice is mono: the main take on the left, its
    // complement on the right.
    float addLeft = l, addRight = r;
    if (doubling)
    {
        addLeft = voice.layerType == 0 ? l : 0.0f;
        addRight = voice.layerType == 0 ? 0.0f : l;
    }

    const int k = voice.layerIndex;
    const bool bend = voice.config.bendBus;
    if (k <= 0 || k > KVAudioModule::maxExtraLayers)
    {
        (bend ? sums.bendLeft : sums.mainLeft) += addLeft;
        (bend ? sums.bendRight : sums.mainRight) += addRight;
    }
    else
    {
        float* layer = bend ? sums.layerBend : sums.layerMain;
        layer[2 * (k - 1)] += addLeft;
        layer[2 * (k - 1) + 1] += addRight;
    }
}

void KVInstrument::sumLayers (int f, FrameSums& sums)
{
    const int layers = juce::jlimit (0, KVAudioModule::maxExtraLayers, extraLayers);
    if (configurator != nullptr)
    {
        if (layers > 0)
        {
            configurator->configComplementInstSamples1 (sums.mainLeft, sums.mainRight, 0);
            configurator->configComplementInstSamples1 (sums.bendLeft, sums.bendRight, 0);
        }
        configurator->processBend (sums.bendLeft, sums.bendRight, 0);
    }
    layerBuffers[0][0][(size_t) f] = sums.mainLeft + sums.bendLeft;
    layerBuffers[0][1][(size_t) f] = sums.mainRight + sums.bendRight;

    for (int k = 1; k <= layers; ++k)
    {
        float* m = sums.layerMain + 2 * (k - 1);
        float* b = sums.layerBend + 2 * (k - 1);
        if (configurator != nullptr)
        {
            configurator->configComplementInstSamples1 (m[0], m[1], k);
            configurator->configComplementInstSamples1 (b[0], b[1], k);
            configurator->processBend (b[0], b[1], k);
        }
        layerBuffers[(size_t) k][0][(size_t) f] = m[0] + b[0];
        layerBuffers[(size_t) k][1][(size_t) f] = m[1] + b[1];
    }
}

void KVInstrument::finishSlice (float* const* channels, int channelCount, int numFrames)
{
    const int layers = juce::jlimit (0, KVAudioModule::maxExtraLayers, extraLayers);
    auto** out = const_cast<float**> (channels);

    if (configurator != nullptr)
    {
        for (int k = 0; k <= layers; ++k)
            configurator->configComplementInstFX1 (layerBuffers[(size_t) k], numChannels, numFrames, fxRack, k);
        configurator->configSoundMode (layerBuffers, numFrames, fxRack, 0);
    }

    for (int c = 0; c < channelCount; ++c)
        for (int k = 0; k <= layers; ++k)
            juce::FloatVectorOperations::add (out[c], layerBuffers[(size_t) k][(size_t) c].data(), numFrames);

    if (configurator != nullptr)
    {
        configurator->configInstAmp (out, channelCount, numFrames, ampRack);
        configurator->configInstFX1 (out, channelCount, numFrames, fxRack);
    }

    if (channelCount != 2)
        return;
    for (int f = 0; f < numFrames; ++f)
    {
        float l = out[0][f], r = out[1][f];
        if (configurator != nullptr)
            configurator->configInstSamples1 (l, r);
        out[0][f] = l;
        out[1][f] = r;
        meterLeft.update (std::abs (l));
        meterRight.update (std::abs (r));
    }
}

void KVInstrument::tickClocks()
{
    walkingClocks = true;
    movesThisWalk = 0;
    for (auto it = clocks.begin(); it != clocks.end(); it = walkNext)
    {
        walkCurrent = it;
        walkNext = std::next (it);
        currentClockErased = false;

        auto* clock = *it;
        tickingClock = clock;
        const bool finished = clock->tick();
        tickingClock = nullptr;
        if (deleteTickedClock)
        {
            // Dropped from inside its own hit: deleted only now that its
            // tick, which still moves its position, has returned.
            deleteTickedClock = false;
            delete clock;
        }
        else if (! currentClockErased && (finished || ! clock->isOn()))
            dropClock (it);
    }
    walkingClocks = false;
}

void KVInstrument::dropClock (std::list<KVClock*>::iterator it)
{
    if (walkingClocks)
    {
        if (it == walkCurrent)
            currentClockErased = true;
        if (it == walkNext)
            ++walkNext;
    }

    auto* clock = *it;
    spareClockNodes.splice (spareClockNodes.end(), clocks, it);
    clock->turnOff();
    if (clock->isAutoDelete())
    {
        if (clock == tickingClock)
            deleteTickedClock = true;
        else
            delete clock;
    }
}

void KVInstrument::convertMessageToMidi (KVCtrlMsg& msg)
{
    if (! (msg.ext.reportToUi || msg.ext.forceMidiOut))
        return;
    if (msg.type != KVCtrlMsg::NoteOn && msg.type != KVCtrlMsg::NoteOff && msg.type != KVCtrlMsg::ReleaseString)
        return;

    int channel = 1;
    if (stringChannels != nullptr && msg.ext.playedString >= 0 && msg.ext.playedString < 6)
        channel = stringChannels[msg.ext.playedString] + 1;
    channel = juce::jlimit (1, 16, channel);

    const int status = (msg.type == KVCtrlMsg::NoteOn ? 0x90 : 0x80) + channel - 1;
    const int note = (msg.ext.note + msg.ext.pitchShift) & 0x7F;
    const int velocitySource = msg.ext.outVelocity >= 0 ? msg.ext.outVelocity : msg.ext.velocity;
    const int velocity = juce::jlimit (0, 127, velocitySource & 0xFF);

    // Place the event where it sounds: the slice's start plus the frame within
    // it, in host frames, so MIDI output keeps its timing at every host rate.
    // It goes out with the block it sounds in: a note played after the block
    // was rendered sounds from the next block's first frame.
    int hostFrame = 0;
    if (! blockRendered)
    {
        hostFrame = (int) ((float) blockFrame / eventPositionFactor);
        if (hostBlockFrames > 0)
            hostFrame = std::min (hostFrame, hostBlockFrames - 1);
    }
    midiOut.addEvent (juce::MidiMessage ((juce::uint8) status, (juce::uint8) note, (juce::uint8) velocity), hostFrame);
}

void KVInstrument::addClock (KVClock* clock)
{
    if (spareClockNodes.empty())
    {
        clocks.push_back (clock);
    }
    else
    {
        spareClockNodes.front() = clock;
        clocks.splice (clocks.end(), spareClockNodes, spareClockNodes.begin());
    }
    // A clock started from a hit while the walk is at the last clock is
    // still ticked in this frame, like every clock started in a frame.
    if (walkingClocks && walkNext == clocks.end())
        walkNext = std::prev (clocks.end());
}

void KVInstrument::moveClockToEnd (KVClock* clock)
{
    for (auto it = clocks.begin(); it != clocks.end(); ++it)
    {
        if (*it != clock)
            continue;
        // A bounded number of moves per frame: clocks that restart each other
        // from their hits must not keep one frame's walk going for ever.
        if (walkingClocks && (it == walkCurrent || ++movesThisWalk > maxMovesPerWalk))
            return;
        if (walkingClocks && it == walkNext)
            ++walkNext;
        if (walkingClocks && walkNext == clocks.end())
            walkNext = it;   // it is ticked next, at the end
        clocks.splice (clocks.end(), clocks, it);
        return;
    }
}

void KVInstrument::removeClock (KVClock* clock)
{
    for (auto it = clocks.begin(); it != clocks.end(); ++it)
    {
        if (*it == clock)
        {
            dropClock (it);
            return;
        }
    }
}

void KVInstrument::reset()
{
    KVCtrlMsg msg;
    msg.type = KVCtrlMsg::ReleaseAll;
    if (controlModule != nullptr)
        controlModule->processCtrlMsg (msg);
    convertMessageToMidi (msg);
    audioModule.configVoices (msg);

    // Dropped after the release, which may start delayed release sounds of
    // its own; then nothing may ring on, not even a note the hold pedal keeps
    // (its release lasts 90 s).
    while (! clocks.empty())
        dropClock (clocks.begin());
    audioModule.fadeOutAll();
}

void KVInstrument::panic()
{
    if (controlModule != nullptr)
        controlModule->reset();
    reset();
}

bool KVInstrument::isPanic (const KVMidiEvent& event)
{
    return event.status == 0xB0 && event.numBytes == 3 && (event.data1 == 120 || event.data1 == 123);
}

void KVInstrument::setSamplerate (float rate)
{
    sampleRate = rate;
    meterLeft.setSampleRate (rate);
    meterRight.setSampleRate (rate);
    voiceRate.store ((int) rate);
    {
        const juce::ScopedTryLock lock (voicesLock);
        if (lock.isLocked())
            sizeVoicesFor ((int) rate);
    }
    if (configurator != nullptr)
        configurator->setSampleRate (rate);
}

void KVInstrument::rebuildVoices()
{
    withVoicesSized ([this]
    {
        audioModule.reserveVoices (maxVoices);
        audioModule.setVoiceCount (maxVoices);
        audioModule.refreshDatabaseNames();
    });
}

void KVInstrument::reserveVoices (int count)
{
    withVoicesSized ([this, count] { audioModule.reserveVoices (count); });
}

template <typename Work>
void KVInstrument::withVoicesSized (Work&& work)
{
    bool done = false;
    int sizedFor = 0;
    do
    {
        // A rate set while the lock was held is picked up by the next turn.
        const juce::ScopedLock lock (voicesLock);
        if (! done)
            work();
        done = true;
        sizedFor = voiceRate.load();
        sizeVoicesFor (sizedFor);
    }
    while (voiceRate.load() != sizedFor);
}

void KVInstrument::sizeVoicesFor (int rate)
{
    for (int i = 0; i < audioModule.getBuiltVoiceCount(); ++i)
        if (auto* voice = dynamic_cast<KVDSVoice*> (audioModule.getVoice (i)))
            voice->getSkip().setSampleRate (rate);
}

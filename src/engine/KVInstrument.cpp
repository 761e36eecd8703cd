#include "engine/KVInstrument.h"
#include "engine/KVControlModule.h"
#include "generators/KVClock.h"

#include <cmath>
#include <iostream>

juce::CriticalSection KVInstrument::instrumentCreateFinishCS_;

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
    midiOut.ensureSize (2048);
}

KVInstrument::~KVInstrument()
{
    std::cout << "~KVInstrument out" << std::endl;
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
    }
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

    for (int f = 0; f < numFrames; ++f)
    {
        currentFrame = f;
        frameCounter = frameCounter > 999999 ? 0 : frameCounter + 1;

        for (auto& event : midiEvents)
        {
            if (event.samplePosition != f || controlModule == nullptr)
                continue;
            KVCtrlMsg msg;
            controlModule->processMidi (event, msg);
            convertMessageToMidi (msg);
            audioModule.configVoices (msg);
        }

        tickClocks();
    }

    activeVoiceCount = (int32_t) audioModule.getActiveVoices().size();
}

void KVInstrument::tickClocks()
{
    const juce::ScopedLock lock (clockLock);
    for (auto it = clocks.begin(); it != clocks.end();)
    {
        auto* clock = *it;
        const bool finished = clock->tick();
        if (finished || ! clock->isOn())
            dropClock (it++);
        else
            ++it;
    }
}

void KVInstrument::dropClock (std::list<KVClock*>::iterator it)
{
    auto* clock = *it;
    clocks.erase (it);
    clock->turnOff();
    if (clock->isAutoDelete())
        delete clock;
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
    const int engineFrame = getBlockFrame();
    const int hostFrame = (int) ((float) engineFrame / eventPositionFactor);
    midiOut.addEvent (juce::MidiMessage ((juce::uint8) status, (juce::uint8) note, (juce::uint8) velocity), hostFrame);
}

void KVInstrument::addClock (KVClock* clock)
{
    const juce::ScopedLock lock (clockLock);
    clocks.push_back (clock);
}

void KVInstrument::removeClock (KVClock* clock)
{
    const juce::ScopedLock lock (clockLock);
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
    const juce::ScopedLock lock (clockLock);
    while (! clocks.empty())
        dropClock (clocks.begin());

    KVCtrlMsg msg;
    msg.type = KVCtrlMsg::ReleaseAll;
    if (controlModule != nullptr)
        controlModule->processCtrlMsg (msg);
    convertMessageToMidi (msg);
    audioModule.configVoices (msg);
}

void KVInstrument::setSamplerate (float rate)
{
    sampleRate = rate;
    meterLeft.setSampleRate (rate);
    meterRight.setSampleRate (rate);
}

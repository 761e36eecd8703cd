#pragma once

#include "control/KNGChordProvider.h"
#include "control/KNGParamIds.h"
#include "control/LocalCtrlModule.h"
#include "engine/KVInstrument.h"
#include "generators/KVCtrlMsgDelay.h"
#include "params/LocalParameters.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

/** An environment that records what the control module hands on. */
class RecordingEnv final : public KNGCtrlEnv
{
public:
    RecordingEnv (KVInstrument* instrument, KNGParameterList* list)
        : KNGCtrlEnv (instrument, nullptr, list, nullptr), params (list) {}

    void sendToEngine (KVCtrlMsg& msg) override
    {
        if (msg.type != KVCtrlMsg::Nothing)
            engine.push_back (msg);
        KNGCtrlEnv::sendToEngine (msg);
    }
    void notifyUi (const KVCtrlMsg& msg) override { reports.push_back (msg); }
    void raiseGuiFlag (int index) override { flags.push_back (index); }
    void setParameter (int id, float value) override
    {
        parameterSets.emplace_back (id, value);
        params->setParameter (id, value);
    }
    float convertFromNormValue (int id, float normalised) const override
    {
        const auto range = ranges.find (id);
        return range == ranges.end() ? normalised : range->second.first + normalised * (range->second.second - range->second.first);
    }

    bool flagRaised (int index) const { return std::find (flags.begin(), flags.end(), index) != flags.end(); }
    void clear() { engine.clear(); reports.clear(); flags.clear(); parameterSets.clear(); }

    KNGParameterList* params;
    std::vector<KVCtrlMsg> engine;
    std::vector<KVCtrlMsg> reports;
    std::vector<int> flags;
    std::vector<std::pair<int, float>> parameterSets;
    std::map<int, std::pair<float, float>> ranges;
};

/** Chord slots for the strum keys: 24 chords selected by parameter 404 and the detected chord. */
class FakeChords final : public KNGChordProvider
{
public:
    explicit FakeChords (KNGParameterList& list) : params (list)
    {
        for (size_t i = 0; i < slots.size(); ++i)
            slots[i].frets = { { -1, 3, 2, 0, 1, 0 } };   // C major
        slots[1].frets = { { 3, 2, 0, 0, 0, 3 } };          // G major
        slots[2].frets = { { -1, 3, 2, 0, 1, 0 } };
    }

    KNGChordShape getActiveChord() const override
    {
        if (params.getParameter (pidChordMode) > 0.5f)
            return detected;
        return slots[(size_t) std::clamp ((int) params.getParameter (pidChordIndex), 0, 23)];
    }
    KNGChordShape getDetectedChord() const override { return detected; }
    void setDetectedChord (const KNGChordShape& chord) override { detected = chord; }
    void detectChord (const int32_t* keys, int numKeys, KNGChordShape& result) override
    {
        ++detections;
        // Recognises only C and E together (a C chord); anything else is "User".
        const bool hasC = std::any_of (keys, keys + numKeys, [] (int k) { return k % 12 == 0; });
        const bool hasE = std::any_of (keys, keys + numKeys, [] (int k) { return k % 12 == 4; });
        result.isUser = ! (hasC && hasE);
        if (! result.isUser)
        {
            result.frets = { { -1, 3, 2, 0, 1, 0 } };
            result.rootIndex = 0;
            result.typeIndex = 0;
            result.position = 1;
        }
    }
    void updatePresetIndexAndFrets (KNGChordShape&) override {}

    KNGParameterList& params;
    std::array<KNGChordShape, 24> slots;
    KNGChordShape detected;
    int detections = 0;
};

/** One control module on a real instrument, with its outputs recorded. */
class CtrlRig
{
public:
    CtrlRig()
    {
        setBaseline();
        auto recording = std::make_unique<RecordingEnv> (&instrument, &params);
        env = recording.get();
        module = std::make_unique<KNGLocalCtrlModule> (&instrument, nullptr, &params, nullptr, std::move (recording));
        instrument.controlModule = module.get();
        params.ctrlModule = module.get();
    }

    ~CtrlRig()
    {
        instrument.reset();
        instrument.controlModule = nullptr;
        params.ctrlModule = nullptr;
    }

    void setBaseline()
    {
        for (int id : { 4, 13, 15, 18, 19, 25, 28, 306, 307, 308, 309, 310, 312, 318, 320, 408, 409, 410, 411, 417 })
            params.setParameter (id, 0.0f);
        for (int s = 0; s < 6; ++s)
        {
            params.setParameter (pidTuningString0 + s, 0.0f);
            params.setParameter (pidOpenStringFirstString0 + s, 1.0f);
        }
        params.setParameter (pidSampleStartTime, 50.0f);
        params.setParameter (pidStrumTime, 29.0f);
    }

    void set (int id, float value) { params.setParameter (id, value); }

    KVCtrlMsg midi (int status, int key, int velocity, int channel = 0)
    {
        KVMidiEvent event;
        event.status = (uint8_t) status;
        event.channel = (uint8_t) channel;
        event.data1 = (uint8_t) key;
        event.data2 = (uint8_t) velocity;
        KVCtrlMsg msg;
        module->processMidi (event, msg);
        lastEvent = event;
        return msg;
    }
    KVCtrlMsg noteOn (int key, int velocity = 100, int channel = 0) { return midi (0x90, key, velocity, channel); }
    KVCtrlMsg noteOff (int key, int velocity = 64, int channel = 0) { return midi (0x80, key, velocity, channel); }

    /** A note-on as the engine plays it: the message also goes to the voices. */
    KVCtrlMsg play (int key, int velocity = 100)
    {
        auto msg = noteOn (key, velocity);
        env->sendToEngine (msg);
        return msg;
    }

    KVCtrlMsg ctrl (int type, int string, int fret, int velocity = 100)
    {
        KVCtrlMsg msg;
        msg.type = type;
        msg.ext.string = string;
        msg.ext.fret = fret;
        msg.ext.velocity = velocity;
        module->processCtrlMsg (msg);
        return msg;
    }

    /** Renders frames of silence: events, clocks and delayed messages run. */
    void run (int frames)
    {
        if ((int) renderBuffer.size() < frames)
            renderBuffer.resize ((size_t) frames);
        float* channels[1] = { renderBuffer.data() };
        instrument.processAudio (channels, 1, frames);
    }

    std::vector<KVCtrlMsgDelay*> delaysOnClockList()
    {
        std::vector<KVCtrlMsgDelay*> delays;
        for (auto* clock : instrument.clocks)
            if (auto* delay = dynamic_cast<KVCtrlMsgDelay*> (clock))
                delays.push_back (delay);
        return delays;
    }

    bool isOnClockList (const KVClock& clock) const
    {
        return std::find (instrument.clocks.begin(), instrument.clocks.end(), &clock) != instrument.clocks.end();
    }

    int midiOutCount() const
    {
        int n = 0;
        for (const auto metadata : instrument.midiOut)
            juce::ignoreUnused (metadata), ++n;
        return n;
    }

    KNGCtrlState& state() { return module->state(); }
    KNGPlayState& playState() { return module->play(); }

    KVInstrument instrument { 1, true, 8192, 64, nullptr, nullptr };
    KNGParameterList params { nullptr, &instrument, nullptr };
    RecordingEnv* env = nullptr;
    std::unique_ptr<KNGLocalCtrlModule> module;
    KVMidiEvent lastEvent;
    std::vector<float> renderBuffer;
};

#pragma once

#include "engine/KVControlModule.h"
#include "engine/KVInstrument.h"
#include "generators/KVClock.h"
#include "plugin/KVPluginExtAPI.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

/** What reached the engine, in order, with the engine frame it happened in. */
struct GenRecord
{
    enum Kind { ctrl, midi };
    Kind kind;
    int64_t frame;
    KVCtrlMsg msg;        // for ctrl
    KVMidiEvent event;    // for midi
};

/** A control module that records and consumes everything it is given. */
class RecordingControlModule final : public KVControlModule
{
public:
    explicit RecordingControlModule (KVInstrument* inst, const int64_t* frameCounter)
        : KVControlModule (inst), frame (frameCounter) {}

    void processMidi (KVMidiEvent& event, KVCtrlMsg& msg) override
    {
        records.push_back ({ GenRecord::midi, *frame, msg, event });
        msg.type = KVCtrlMsg::Nothing;
    }
    void processCtrlMsg (KVCtrlMsg& msg) override
    {
        records.push_back ({ GenRecord::ctrl, *frame, msg, {} });
        msg.type = KVCtrlMsg::Nothing;
    }
    void checkAndUpdateRiff() override {}
    void checkAndUpdatePattern() override {}

    std::vector<GenRecord> records;

private:
    const int64_t* frame;
};

/** Records parameter sets from the engine. */
class RecordingApi final : public KVPluginExtAPI
{
public:
    KVMidiKeyboardState& getKeyboardState() override { std::abort(); }
    void setParameterFromGUI (int, float, KVAutomationControl*) override {}
    void setParameterFromAudio (int index, float value) override
    {
        sets.push_back ({ index, value });
        values[index] = value;
    }
    void setInstDir (const juce::String&) override {}
    bool saveStateToFile (const juce::String&) override { return false; }
    bool loadStateFromFile (const juce::String&) override { return false; }
    void suspendAudioIO (bool) override {}
    bool isHostNonRealtime() const override { return true; }
    void updateBpm (double, int) override {}

    std::vector<std::pair<int, float>> sets;
    std::map<int, float> values;
};

/** An instrument with a recording control module, a time base and a frame
    loop that walks the running clocks exactly as the engine does. */
struct GenRig
{
    explicit GenRig (double bpm = 120.0, double rate = 44100.0)
    {
        instrument = std::make_unique<KVInstrument> (1, false, 1024, 0, nullptr, &api);
        control = std::make_unique<RecordingControlModule> (instrument.get(), &frame);
        instrument->controlModule = control.get();
        setTempo (bpm, rate);
    }

    ~GenRig() { removeAllClocks(); }

    void removeAllClocks()
    {
        while (! instrument->clocks.empty())
            instrument->removeClock (instrument->clocks.front());
    }

    /** Declared after the clocks a test keeps on its stack: takes them off the
        running list before they go, as their owners in the product do. */
    struct ClockListGuard
    {
        GenRig& rig;
        ~ClockListGuard() { rig.removeAllClocks(); }
    };

    void setTempo (double bpm, double rate = 44100.0)
    {
        quartersPerFrame = bpm / 60.0 / rate;
        quartersPerMs = bpm / 60.0 / 1000.0;
    }

    /** One engine frame: every running clock ticks; finished ones leave the list. */
    void runFrame()
    {
        ++frame;
        instrument->tickClocks();
    }

    void run (int frames)
    {
        for (int i = 0; i < frames; ++i)
            runFrame();
    }

    void hostPosition (double quarter)
    {
        for (auto* clock : instrument->clocks)
            clock->setPpqStart (quarter);
    }

    bool isRunning (KVClock* clock)
    {
        for (auto* c : instrument->clocks)
            if (c == clock)
                return true;
        return false;
    }

    std::vector<GenRecord>& records() { return control->records; }

    /** Frames of the recorded note-on MIDI events (status 0x90). */
    std::vector<int64_t> midiFrames (int status)
    {
        std::vector<int64_t> frames;
        for (auto& r : records())
            if (r.kind == GenRecord::midi && r.event.status == status)
                frames.push_back (r.frame);
        return frames;
    }

    RecordingApi api;
    int64_t frame = 0;      // the frame being run (1 = the first after start)
    double quartersPerFrame = 0.0;
    double quartersPerMs = 0.0;
    std::unique_ptr<KVInstrument> instrument;
    std::unique_ptr<RecordingControlModule> control;
};

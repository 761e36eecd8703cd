#pragma once

#include "engine/KVControlModule.h"
#include "engine/KVInstrument.h"

#include <vector>

/** A control module that records what the engine hands it, with the engine
    frame (from the host block's start) at which it arrived. */
class RecordingControlModule final : public KVControlModule
{
public:
    struct MidiCall { KVMidiEvent event; int blockFrame; };

    explicit RecordingControlModule (KVInstrument* inst) : KVControlModule (inst) {}

    void processMidi (KVMidiEvent& event, KVCtrlMsg& msg) override
    {
        midiCalls.push_back ({ event, instrument->getBlockFrame() });
        msg.type = passThroughNotes && (event.status == 0x90 || event.status == 0x80) ? (event.status == 0x90 ? 0 : 1) : 30;
        msg.ext.note = event.data1;
        msg.ext.velocity = event.data2;
        msg.ext.forceMidiOut = passThroughNotes;
    }

    void processCtrlMsg (KVCtrlMsg& msg) override
    {
        ctrlTypes.push_back (msg.type);
        ctrlFrames.push_back (instrument->getBlockFrame());
    }
    void checkAndUpdateRiff() override { ++riffChecks; }
    void checkAndUpdatePattern() override { ++patternChecks; }

    std::vector<MidiCall> midiCalls;
    std::vector<int> ctrlTypes;
    std::vector<int> ctrlFrames;   // the block frame of each entry of ctrlTypes
    int riffChecks = 0;
    int patternChecks = 0;
    bool passThroughNotes = false;
};

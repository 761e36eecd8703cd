#include "generators/KVEngineRoad.h"
#include "engine/KVControlModule.h"
#include "engine/KVInstrument.h"
#include "generators/KVClock.h"
#include "generators/KVUtility.h"

#include <algorithm>

#include <cmath>

void KVEngineRoad::sendCtrlMsg (KVInstrument* instrument, KVCtrlMsg& msg)
{
    if (instrument == nullptr)
        return;
    if (! msg.resolved && instrument->controlModule != nullptr)
        instrument->controlModule->processCtrlMsg (msg);
    instrument->convertMessageToMidi (msg);
    instrument->audioModule.configVoices (msg);
}

void KVEngineRoad::sendCtrlType (KVInstrument* instrument, int type)
{
    KVCtrlMsg msg;
    msg.type = type;
    sendCtrlMsg (instrument, msg);
}

void KVEngineRoad::sendMidiEvent (KVInstrument* instrument, KVMidiEvent& event)
{
    if (instrument == nullptr)
        return;
    KVCtrlMsg msg;
    if (instrument->controlModule != nullptr)
        instrument->controlModule->processMidi (event, msg);
    instrument->convertMessageToMidi (msg);
    instrument->audioModule.configVoices (msg);
}

KVMidiEvent KVEngineRoad::makeEvent (int status, int data1, int data2)
{
    KVMidiEvent event;
    event.numBytes = 3;
    event.status = (uint8_t) status;
    event.channel = 0;
    event.data1 = (uint8_t) data1;
    event.data2 = (uint8_t) data2;
    event.samplePosition = -1;
    return event;
}

void KVEngineRoad::sendMidi (KVInstrument* instrument, int status, int data1, int data2)
{
    auto event = makeEvent (status, data1, data2);
    sendMidiEvent (instrument, event);
}

void KVEngineRoad::startClock (KVInstrument* instrument, KVClock* clock, double step, double multiplier,
                               double* quartersPerFrame, double startQuarter, bool hitAtStart,
                               bool autoDelete, bool followHost)
{
    if (instrument == nullptr || clock == nullptr)
        return;
    // A member clock still running is stopped first. It stays linked: it may
    // be the clock whose hit restarts it, and unlinking that node would pull
    // it from under the tick loop. A clock is never linked twice. Moved to the
    // end, it is ticked in this frame like a clock started fresh.
    // Auto-delete clocks are fresh and never restarted.
    if (clock->isOn() && ! clock->isAutoDelete())
        clock->turnOff();
    clock->turnOn (step, multiplier, quartersPerFrame, startQuarter, hitAtStart, autoDelete, followHost);
    const auto& running = instrument->clocks;
    if (std::find (running.begin(), running.end(), clock) == running.end())
        instrument->addClock (clock);
    else
        instrument->moveClockToEnd (clock);
}

void KVEngineRoad::stopClock (KVInstrument* instrument, KVClock* clock)
{
    if (instrument != nullptr && clock != nullptr)
        instrument->removeClock (clock);
}

float KVEngineRoad::pitchRatio (double semitones)
{
    if (! std::isfinite (semitones))
        return 1.0f;
    if (semitones >= -24.0 && semitones <= 24.0)
    {
        KVUtility::initTables();
        return KVUtility::PowerOf2_[(int) (semitones * 100.0) + 2400];
    }
    return (float) std::pow (2.0, semitones / 12.0);
}

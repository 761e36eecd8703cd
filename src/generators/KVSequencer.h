#pragma once

#include "generators/KVClock.h"

#include <list>

class KVInstrument;
class KVPluginController;
class KVSEQPattern;

/** The strum-pattern sequencer. */
class KVSequencer final : public KVClock
{
public:
    KVSequencer (KVInstrument* inst, KVPluginController* controller) : instrument (inst), pluginController (controller) {}

    /** Hands a copy of the edited pattern to the audio side. */
    void notifyPatternChanged() {}

    int32_t timeSignatureIndex = 0;
    int32_t quantizeIndex = 0;
    int32_t ticksPerStep = 960;
    int32_t swing = 0;
    int32_t stepsPerMeasure = 16;
    std::list<int32_t> notes;
    KVSEQPattern* pattern = nullptr;

protected:
    bool onHit() override { return true; }

private:
    KVInstrument* instrument;
    KVPluginController* pluginController;
};

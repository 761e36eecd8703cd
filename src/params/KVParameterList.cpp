#include "params/KVParameterList.h"

KVParameterList::KVParameterList (KVPluginExtAPI* api, KVInstrument* inst)
    : pluginApi (api), instrument (inst)
{
}

void KVParameterList::updateTempoFields (double newBpm, int denominator)
{
    bpm = newBpm;
    timeSigDenominator = denominator;
    beatsPerSecond = bpm / 60.0;
    beatsPerMillisecond = bpm / 60.0 / 1000.0;
    beatsPerSample = bpm / 60.0 * secondsPerSample;
}

#include "fx/KVFxModuleV1.h"
#include "engine/KVInstrument.h"

KVFxModuleV1::KVFxModuleV1 (KVInstrument* inst, KVParameterList* list)
    : instrument (inst), parameterList (list)
{
    instrument->fxRack = this;
}

KVFxModuleV1::~KVFxModuleV1()
{
    if (instrument->fxRack == this)
        instrument->fxRack = nullptr;
}

void KVFxModuleV1::reInit (bool useDefaultRate)
{
    sampleRate = useDefaultRate ? 44100.0 : (double) instrument->sampleRate;
}

void KVFxModuleV1::updateBPM (double newBpm, int denominator)
{
    bpm = newBpm;
    timeSigDenominator = denominator;
}

void KVFxModuleV1::processBlock (juce::dsp::ProcessContextReplacing<float>&)
{
}

#include "engine/KVAudioModule.h"
#include "engine/KVInstrument.h"

#include <algorithm>

KVAudioModule::KVAudioModule (KVInstrument* inst, KVSamplePool* pool)
    : instrument (inst), samplePool (pool)
{
    activeVoices.reserve (maxVoicesLimit);
}

KVAudioModule::~KVAudioModule() = default;

void KVAudioModule::initVoices (bool)
{
    voiceCount = std::min (instrument->maxVoices, maxVoicesLimit);
}

void KVAudioModule::reInitVoices()
{
    resetAllVoices();
    initVoices (instrument->diskStreaming);
}

void KVAudioModule::configVoices (KVCtrlMsg& msg)
{
    if (msg.type < KVCtrlMsg::NoteOn || msg.type > KVCtrlMsg::ReleaseAllShort)
        return;
    // Voices come with the sample engine; until then nothing sounds.
}

void KVAudioModule::resetAllVoices()
{
    activeVoices.clear();
}

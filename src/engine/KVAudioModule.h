#pragma once

#include "engine/KVCtrlMsg.h"

#include <vector>

class KVInstrument;
class KVSamplePool;
class KVVoice;

/** The instrument's voice pool: note-on with voice allocation and stealing,
    releases. Audio thread, except initVoices/reInitVoices, which run while
    processing is suspended. */
class KVAudioModule
{
public:
    static constexpr int maxVoicesLimit = 256;

    KVAudioModule (KVInstrument* instrument, KVSamplePool* pool);
    ~KVAudioModule();

    void initVoices (bool diskStreaming);
    void reInitVoices();

    /** Acts on message types 0 to 5; every other type is ignored. */
    void configVoices (KVCtrlMsg& msg);

    /** Releases and resets every active voice and empties the active list. */
    void resetAllVoices();

    const std::vector<KVVoice*>& getActiveVoices() const { return activeVoices; }
    int getVoiceCount() const { return voiceCount; }

private:
    KVInstrument* instrument;
    KVSamplePool* samplePool;
    int voiceCount = 0;
    std::vector<KVVoice*> activeVoices;
};

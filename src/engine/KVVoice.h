#pragma once

#include "engine/KVEnvelopeConfig.h"

class KVSample;

/** One sounding voice. The sample engine fills in its rendering; the
    configurator hooks already take its configuration records. */
class KVVoice
{
public:
    /** What a voice is told about the note it starts. */
    struct VoiceConfig
    {
        int groupId = -1;
        int note = -1;
        int velocity = 0;
        float pitchShift = 0.0f;
        int string = -1;
        int layerIndex = 0;
        bool bendBus = false;
        bool releasable = true;
        int startPosition = 0;
    };

    virtual ~KVVoice() = default;
};

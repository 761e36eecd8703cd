#pragma once

#include "engine/KVCtrlMsg.h"
#include "engine/KVEnvelopeConfig.h"
#include "engine/KVVoice.h"

#include <string>
#include <vector>

class KVFxModuleV1;
class KVSample;
class SwitchableAmpProcessor;

/** The product's sound policy, called by the sample engine at fixed points.
    Every hook runs on the audio thread, except loadSampleHelper1 (loading
    thread), configLiveVoiceEnvelope (the thread setting the hold pedal) and
    setSampleRate (prepare time). */
class KVConfigurator
{
public:
    virtual ~KVConfigurator() = default;
    virtual void configuratorInitOrReset() = 0;
    virtual void configVoiceSamples1 (float& left, float& right, KVSample* sample, KVVoice* voice) const = 0;
    virtual void configInstSamples1 (float& left, float& right) const = 0;
    virtual void configInstAmp (float** channels, int numChannels, int numFrames, SwitchableAmpProcessor* amp) = 0;
    virtual void configInstFX1 (float** channels, int numChannels, int numFrames, KVFxModuleV1* fx) const = 0;
    virtual void configComplementInstSamples1 (float&, float&, int) {}
    virtual void configComplementInstFX1 (std::vector<std::vector<float>>&, int, int, KVFxModuleV1*, int) {}
    virtual void configVoicePreparation (KVVoice::VoiceConfig& config, KVSample* sample, KVEnvelopeConfig& envelope,
                                         KVCtrlExt& note, KVVoice* voice, int) const = 0;
    virtual void configLiveVoiceEnvelope (KVVoice* voice, KVEnvelopeConfig::EnvType, float, int, int) = 0;
    virtual void configSoundMode (std::vector<std::vector<std::vector<float>>>& layers, int numFrames, KVFxModuleV1* fx, int) = 0;
    virtual int getDoublingComplementIndex() { return 0; }
    virtual void onVoiceReset (KVVoice* voice) = 0;
    virtual void onVoiceStartRelease (KVVoice* voice) = 0;
    virtual void processBend (float& left, float& right, int) = 0;
    virtual bool loadSampleHelper1 (std::string dbName) = 0;
    virtual void processDouble (float&, float&, int, int) {}
    /** True when configVoiceSamples1 on this voice changes nothing that other
        voices read, so the voice may render a run of frames on its own. */
    virtual bool voiceRendersAlone (const KVVoice&) const { return false; }
    /** For a voice that renders alone: true, with the shaping, when
        configVoiceSamples1 on it is the shaping that KVVoiceShaping describes
        for the whole run (read once, not per frame); false to be asked per frame. */
    virtual bool shapingForRun (const KVVoice&, KVVoiceShaping&) const { return false; }
    /** The engine rate changed (prepare time, audio stopped). */
    virtual void setSampleRate (double) {}
};

#pragma once

#include "plugin/KVConfigurator.h"

class KVInstrument;
class KNGParameterList;

/** This product's sound policy. The voice hooks are filled in with the
    sample engine; the rack hooks already run the amplifier and effects racks. */
class KGRTConfigurator final : public KVConfigurator
{
public:
    KGRTConfigurator (KVInstrument* instrument, KNGParameterList* list);

    void configuratorInitOrReset() override {}
    void configVoiceSamples1 (float&, float&, KVSample*, KVVoice*) const override {}
    void configInstSamples1 (float&, float&) const override {}
    void configInstAmp (float** channels, int numChannels, int numFrames, SwitchableAmpProcessor* amp) override;
    void configInstFX1 (float** channels, int numChannels, int numFrames, KVFxModuleV1* fx) const override;
    void configVoicePreparation (KVVoice::VoiceConfig&, KVSample*, KVEnvelopeConfig&, KVCtrlExt&, KVVoice*, int) const override {}
    void configLiveVoiceEnvelope (KVVoice*, KVEnvelopeConfig::EnvType, float, int, int) override {}
    void configSoundMode (std::vector<std::vector<std::vector<float>>>&, int, KVFxModuleV1*, int) override {}
    void onVoiceReset (KVVoice*) override {}
    void onVoiceStartRelease (KVVoice*) override {}
    void processBend (float&, float&, int) override {}
    bool loadSampleHelper1 (std::string) override { return false; }

private:
    KVInstrument* instrument;
    KNGParameterList* parameterList;
};

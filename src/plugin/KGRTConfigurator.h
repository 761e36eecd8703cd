#pragma once

#include "engine/KVModControl.h"
#include "plugin/KVConfigurator.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <array>
#include <atomic>
#include <vector>

class KVInstrument;
class KNGParameterList;
class KVParamFloat;

/** This product's sound policy: start offsets, envelopes and attack gains of
    notes, gains by sample group, pan and master volume, the stereo sound
    mode, doubling, the racks, release bookkeeping and attack offsets.

    Audio thread, except loadSampleHelper1 (loading thread, processing
    suspended) and configLiveVoiceEnvelope (any thread: it only flags the
    change, which the audio thread applies). */
class KGRTConfigurator final : public KVConfigurator
{
public:
    static constexpr int releasingLimit = 50;

    /** The voices' level as a direct signal, with the amplifier rack off:
        13 dB under what the rack is fed. The takes play hot so that they
        drive the heads through the cabinet's loss, which a direct signal does
        not have; six strings struck at once at full velocity, on any take,
        must leave a decibel of headroom (at 10 dB under, the loudest plain
        strike of a barre chord reached +1 dBFS). */
    static constexpr float directLevel = 0.224f;

    /** The level the rack's DI channel takes the guitar at, before its own
        gain: 20 dB under what the rack is fed, as a DI box's pad takes a hot
        instrument down, and so 7 dB under the direct signal. The DI is a
        blend channel: it plays beside a microphone that the clean heads
        bring to 1.3 to 3 dB under full scale on the hardest chords, and its
        attacks coincide with the microphone's. Taken at the direct signal's
        level, at its default gain beside the first microphone, chords struck
        hard up the neck reached +0.7 dBFS through the default head at
        44.1 kHz; 20 dB under, every head keeps a decibel of headroom there. */
    static constexpr float diLevel = 0.1f;

    KGRTConfigurator (KVInstrument* instrument, KNGParameterList* list);

    void configuratorInitOrReset() override;
    void configVoiceSamples1 (float& left, float& right, KVSample* sample, KVVoice* voice) const override;
    bool voiceRendersAlone (const KVVoice& voice) const override;
    bool shapingForRun (const KVVoice& voice, KVVoiceShaping& shaping) const override;
    void configInstSamples1 (float& left, float& right) const override;
    void configInstAmp (float** channels, int numChannels, int numFrames, SwitchableAmpProcessor* amp) override;
    void configInstFX1 (float** channels, int numChannels, int numFrames, KVFxModuleV1* fx) const override;
    void configVoicePreparation (KVVoice::VoiceConfig& config, KVSample* sample, KVEnvelopeConfig& envelope,
                                 KVCtrlExt& note, KVVoice* voice, int layerIndex) const override;
    void configLiveVoiceEnvelope (KVVoice* voice, KVEnvelopeConfig::EnvType, float, int, int) override;
    void configSoundMode (std::vector<std::vector<std::vector<float>>>& layers, int numFrames, KVFxModuleV1* fx,
                          int) override;
    void onVoiceReset (KVVoice* voice) override;
    void onVoiceStartRelease (KVVoice* voice) override;
    void processBend (float&, float&, int) override {}
    bool loadSampleHelper1 (std::string dbName) override;

    /** Applies a hold-pedal change to every sounding voice (audio thread). */
    void applyLiveEnvelopes() const;

    /** Sets the rate of the pick-attack glide and settles the level
        smoothers on their values (prepare time); the sound-mode and doubling
        filters and lines belong to the effects rack. */
    void setSampleRate (double rate) override;

    KVModControl& getModControl() { return modControl; }
    const std::vector<KVVoice*>& getReleasingVoices() const { return releasingVoices; }

private:
    float value (int id) const;
    /** The pick ratio that divides every voice frame, held in its range. */
    float pickDivisor() const;
    float smoothed (int id) const;
    void updateLiveEnvelope (KVVoice* voice) const;

    KVInstrument* instrument;
    KNGParameterList* parameterList;
    mutable KVModControl modControl;
    std::vector<KVVoice*> releasingVoices;   // audio thread; capacity reserved for every voice

    // Any thread sets it (the hold pedal); the audio thread applies it per slice.
    mutable std::atomic<bool> liveEnvelopeChanged { false };

    double rate = 44100.0;
    float attackGlide = 0.0f;   // per-frame coefficient of the pick-attack glide (about 3 ms)

    // The float parameters whose smoothers the hooks advance, looked up once.
    static constexpr int smoothedIdLimit = 25;
    std::array<KVParamFloat*, smoothedIdLimit> smoothers {};
};

#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class KVInstrument;
class KVParameterList;
class KVVoiceModulation;
class KVVoice;

/** The instance-wide modulation settings and the voices under modulation.
    The parameter dispatch (any thread) sets the four change flags; the
    render loop consumes them with an atomic exchange and, like the
    configurator's hooks, touches the voice list on the audio thread only. */
class KVModControl
{
public:
    // Parameter ids read here.
    static constexpr int pitchRangeId = 313;    // "S-Mod Pitch Range", cents
    static constexpr int volumeRangeId = 314;   // "S-Mod Volume Range", dB
    static constexpr int modTimeId = 315;       // "S-Mod Time", ms per cycle
    static constexpr int autoModId = 316;       // "S-Auto Mod Tog"
    static constexpr int startTimeId = 463;     // "S-Mod Start Time", ms
    static constexpr int attackTimeId = 464;    // "S-Mod Attack Time", ms
    static constexpr int holdTimeId = 465;      // "S-Mod Hold Time", ms
    static constexpr int decayTimeId = 466;     // "S-Mod Decay Time", ms
    static constexpr int sustainId = 467;       // "S-Mod Sustain", percent
    static constexpr int wheelId = 17;          // "M-Vibrato"

    KVModControl (KVInstrument* instrument, KVParameterList* list);

    /** Copies the modulation settings into a voice's record (audio thread). */
    void turnOn (KVVoiceModulation& modulation) const;

    /** Consumes the change flags (render loop, once per slice). */
    void applyChanges (const std::vector<KVVoice*>& activeVoices);

    float param (int id) const;

    std::vector<KVVoice*> voices;     // audio thread; capacity reserved for every voice
    bool running = false;             // audio thread
    KVInstrument* instrument;
    KVParameterList* parameterList;
    int32_t lastNote = -1;
    int32_t nextNote = -1;
    std::atomic<bool> wheelChanged { false }, rateChanged { false };        // any thread
    std::atomic<bool> volumeDepthChanged { false }, pitchDepthChanged { false };
};

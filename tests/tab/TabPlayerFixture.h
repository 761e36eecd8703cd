#pragma once

#include "engine/KVControlModule.h"
#include "engine/KVInstrument.h"
#include "generators/KVVodivuzi.h"
#include "plugin/KVPluginExtAPI.h"
#include "tab/KVTabPlayerV1.h"

#include <map>
#include <mutex>
#include <vector>

/** An instrument whose control module records what the tab player sends,
    frame by frame, and a plug-in interface that records parameter sets. */
struct RecordingControlModule final : public KVControlModule
{
    struct Sent
    {
        int frame;
        int type;        // control-message type, or -1 for a MIDI note
        int string, fret, velocity, group;
        int midiStatus, midiNote;
    };

    using KVControlModule::KVControlModule;

    void processMidi (KVMidiEvent& e, KVCtrlMsg& m) override
    {
        sent.push_back ({ *frame, -1, -1, -1, e.data2, -1, e.status, e.data1 });
        m.type = KVCtrlMsg::Nothing;
    }
    void processCtrlMsg (KVCtrlMsg& m) override
    {
        sent.push_back ({ *frame, m.type, m.ext.string, m.ext.fret, m.ext.velocity, m.ext.groupId, 0, -1 });
    }
    void checkAndUpdateRiff() override {}
    void checkAndUpdatePattern() override {}

    std::vector<Sent> notesOn() const
    {
        std::vector<Sent> r;
        for (auto& s : sent)
            if (s.type == KVCtrlMsg::NoteOn)
                r.push_back (s);
        return r;
    }

    std::vector<Sent> sent;
    const int* frame = nullptr;
};

struct RecordingApi final : public KVPluginExtAPI
{
    KVMidiKeyboardState& getKeyboardState() override { return *static_cast<KVMidiKeyboardState*> (nullptr); }
    void setParameterFromGUI (int, float, KVAutomationControl*) override {}
    void setParameterFromAudio (int index, float value) override
    {
        const std::lock_guard<std::mutex> lock (mutex);   // any thread
        values[index] = value;
        history.push_back ({ index, value });
    }
    void setInstDir (const juce::String&) override {}
    bool saveStateToFile (const juce::String&) override { return false; }
    bool loadStateFromFile (const juce::String&) override { return false; }
    void suspendAudioIO (bool) override {}
    bool isHostNonRealtime() const override { return false; }
    void updateBpm (double, int) override {}

    std::mutex mutex;
    std::map<int, float> values;
    std::vector<std::pair<int, float>> history;
};

struct TabPlayerFixture
{
    TabPlayerFixture() : instrument (2, false, 0, 8, nullptr, &api), control (&instrument), strummer (&instrument),
                         player (&instrument, &api)
    {
        instrument.controlModule = &control;
        instrument.sampleRate = 44100.0f;
        control.frame = &frame;
        player.bind (&strummer, nullptr);
    }

    /** Starts the player at the host's start, 120 bpm at 44100 Hz; `step`
        host quarters to a quarter of the song at its own tempo. */
    void start (double step = 1.0)
    {
        const juce::ScopedLock lock (walkLock);
        player.turnOn (step, 1.0, &quartersPerFrame, 0.0, true, false, true);
        instrument.addClock (&player);
        playerLeft = false;
    }

    /** Walks the instrument's running clocks frame by frame, as the engine
        does, until the player has left the list (and a strum it started has
        ended) or `frames` have passed; returns the frames walked. */
    int run (int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            // A test that moves the player from another thread while it runs
            // takes walkLock, as the engine owns the clocks alone.
            const juce::ScopedLock lock (walkLock);
            auto& clocks = instrument.clocks;
            for (auto it = clocks.begin(); it != clocks.end();)
            {
                auto* clock = *it;
                if (clock->tick() || ! clock->isOn())
                {
                    it = clocks.erase (it);
                    clock->turnOff();
                    playerLeft = playerLeft || clock == &player;
                    if (clock->isAutoDelete())
                        delete clock;
                }
                else
                    ++it;
            }
            if (playerLeft && ! strummer.isOn())
                return i + 1;
            ++frame;
        }
        return frames;
    }

    double quartersPerFrame = 120.0 / 60.0 / 44100.0;   // 22050 frames a quarter
    int frame = 0;
    bool playerLeft = false;
    juce::CriticalSection walkLock;   // run's frames, against a test's other threads
    RecordingApi api;
    KVInstrument instrument;
    RecordingControlModule control;
    KVVodivuzi strummer;
    KVTabPlayer player;
};

/** How long a quarter of a song lasts on the host: at the song's own tempo,
    where the song's first beat doubles it, and with the player at half the
    host's tempo (its tempo relation off). */
struct TempoCase
{
    const char* name;
    int tempoChange;      // the first beat's new tempo, 0 for none
    double playerStep;
    double songQuarter;   // in the host's quarters
};

/** Frames of a quarter note at the fixtures' 120 bpm and 44.1 kHz. */
constexpr double onsetFramesPerQuarter = 22050.0;

/** A note the player started: when, in quarters, and where. */
struct Onset
{
    double quarter;
    int string, fret;
};

/** The notes the player started, in order, in quarters. */
inline std::vector<Onset> onsets (const RecordingControlModule& c)
{
    std::vector<Onset> r;
    for (auto& s : c.notesOn())
        r.push_back ({ s.frame / onsetFramesPerQuarter, s.string, s.fret });
    return r;
}

inline std::vector<TempoCase> tempoCases()
{
    return { { "as written", 0, 1.0, 1.0 }, { "twice the tempo", 240, 1.0, 0.5 }, { "the host twice as fast", 0, 2.0, 2.0 } };
}

/** A song of one six-string track; measure m holds the given beats (note values),
    each with one note on string 1 at fret = the measure index. */
inline std::unique_ptr<KVTabSong> makeSong (const std::vector<std::vector<int>>& measures, int numerator = 4)
{
    auto song = std::make_unique<KVTabSong>();
    song->tempo = 120;
    KVTabTrack track;
    track.number = 1;
    for (int i = 0; i < 6; ++i)
        track.strings.push_back ({ i + 1, std::vector<int> { 64, 59, 55, 50, 45, 40 }[(size_t) i] });

    int start = 960;
    for (size_t m = 0; m < measures.size(); ++m)
    {
        KVTabMeasureHeader h;
        h.number = (int) m + 1;
        h.start = start;
        h.tempo = 120;
        h.timeSignature.numerator = numerator;
        h.timeSignature.denominator.value = 4;
        song->measureHeaders.push_back (h);

        KVTabMeasure measure;
        measure.header = h;
        int beatStart = start;
        for (int value : measures[m])
        {
            KVTabBeat b;
            b.start = beatStart;
            b.voices[0].duration.value = value;
            KVTabNote n;
            n.string = 1;
            n.value = (int) m;
            b.voices[0].notes.push_back (n);
            beatStart += b.getTicks();
            measure.beats.push_back (b);
        }
        track.measures.push_back (measure);
        start += h.getLength();
    }
    song->tracks.push_back (track);
    return song;
}

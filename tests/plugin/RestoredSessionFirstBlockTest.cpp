// A session restored by a host and bounced at once plays as saved from its
// first block, whichever the host calls first, the state or prepareToPlay,
// and whichever thread it restores the state on: a note struck on the first
// frame sounds as the same note struck a second later. Every kind of value a
// state holds takes part: the cabinet, microphones and room, the head and its
// knobs, the amplifier switch, the mixer's channels, the tuning, the
// doubling, the capo, the velocity response and the effects rack's reverb.
// A host whose audio runs while it restores never waits for the restore:
// its blocks play silence until the state is in place.

#include "e2e/PitchMeasure.h"
#include "params/KVParamTable.h"
#include "support/AudioThreadSleeps.h"
#include "support/ListeningRig.h"
#include "support/SavedSession.h"
#include "support/SoundsAlike.h"
#include "support/TriodeTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <iostream>
#include <thread>
#include <vector>

namespace
{
constexpr int idDoublingWidth = 8, idDoubling = 9, idCapo = 15, idFxRack = 60;
constexpr int idReverbSize = 199, idAmpEnabled = 205, idAmpType = 206, idJazzVolume = 221, idLeadPreamp = 235;
constexpr int idDoubleChannel = 259, idDoubleCh3Gain = 262, idDoubleCh1Gain = 268, idDoubleCh3Treble = 271;
constexpr int idDoubleCh3Mode = 278, idDoubleCh1Mode = 280;
constexpr int idMic1 = 281, idCabinet = 283, idMic1Gain = 289, idDIGain = 292;
constexpr int idMasterTune = 413, idVelocitySensitivity = 415, idMic1Mute = 431, idRoomMute = 433, idDIMute = 434;
constexpr float on = 1.0f, off = 0.0f;

struct Edit
{
    int id;
    float value;
};

struct RestoreCase
{
    const char* name;
    std::vector<Edit> state;      // the values the restored state holds other than the instance's
    bool stateFirst;              // the state before prepareToPlay, else after it
    double rate = 44100.0;
    int block = 512;
    std::vector<Edit> instance {};   // what the instance was set to before it saved the state
    bool offline = true;          // a bounce; else the host plays in real time
    double tuneHz = 440.0;        // the A the state tunes to
    bool playedBefore = false;    // the instance played, then the host prepared it again
    bool asIfRestoredFirst = false;   // the first note also as the session restored before the preparation plays it
};

const std::vector<Edit> cabinet4x12 { { idCabinet, 3 }, { idMic1, 0 } };
const std::vector<Edit> cabinet2x12 { { idCabinet, 1 }, { idMic1, 2 } };
const std::vector<Edit> roomAlone { { idCabinet, 0 }, { idMic1, 1 }, { idMic1Mute, on }, { idRoomMute, off } };
const std::vector<Edit> lead800 { { idAmpType, 3 }, { idLeadPreamp, 7.0f } };
const std::vector<Edit> jazz120 { { idAmpType, 2 }, { idJazzVolume, 7.5f } };
const std::vector<Edit> doubleHead { { idAmpType, 5 }, { idDoubleCh3Gain, 6.0f } };
// Knobs and modes the instance's head does not have: on channel 3, and on
// channel 1 chosen with its own knobs and mode.
const std::vector<Edit> doubleHeadVoiced { { idAmpType, 5 }, { idDoubleCh3Gain, 6.0f }, { idDoubleCh3Treble, 7.5f },
                                           { idDoubleCh3Mode, 1 } };
const std::vector<Edit> doubleHeadChannel1 { { idAmpType, 5 }, { idDoubleChannel, 0 }, { idDoubleCh1Gain, 4.0f },
                                             { idDoubleCh1Mode, 1 } };
const std::vector<Edit> amplifierOff { { idAmpEnabled, off } };
const std::vector<Edit> diBeside { { idDIMute, off }, { idDIGain, 1.0f } };
const std::vector<Edit> quieterMic { { idMic1Gain, 0.5f } };
const std::vector<Edit> tune445 { { idMasterTune, 445.0f } };
const std::vector<Edit> doublingOn { { idDoubling, on }, { idDoublingWidth, 30.0f } };
const std::vector<Edit> doublingWider { { idDoublingWidth, 30.0f } };
const std::vector<Edit> capo3 { { idCapo, 3 } };
const std::vector<Edit> softerVelocities { { idVelocitySensitivity, 50.0f } };
const std::vector<Edit> smallerReverb { { idFxRack, on }, { idReverbSize, 40.0f } };
const std::vector<Edit> doublingInstance { { idDoubling, on } };

// The note's first 300 ms: the first block and the blocks after it.
const std::vector<RestoreCase> cases {
    { "4x12-60A, state then prepare, 44.1 kHz / 4096", cabinet4x12, true, 44100.0, 4096 },
    { "2x12-65T, state then prepare, 44.1 kHz / 1024", cabinet2x12, true, 44100.0, 1024 },
    { "room, state then prepare, 44.1 kHz / 512", roomAlone, true, 44100.0, 512 },
    { "4x12-60A, prepare then state, 44.1 kHz / 4096", cabinet4x12, false, 44100.0, 4096 },
    { "4x12-60A, prepare then state, 44.1 kHz / 1024", cabinet4x12, false, 44100.0, 1024 },
    { "2x12-65T, prepare then state, 48 kHz / 4096", cabinet2x12, false, 48000.0, 4096 },
    { "room, prepare then state, 44.1 kHz / 4096", roomAlone, false, 44100.0, 4096 },
    { "room, prepare then state, 96 kHz / 4096", roomAlone, false, 96000.0, 4096 },
    { "as saved, prepare then state, 44.1 kHz / 1024", {}, false, 44100.0, 1024 },
    { "doubling as saved, prepare then state, 44.1 kHz / 512", {}, false, 44100.0, 512, doublingInstance },

    { "Lead 800 with its preamp up, prepare then state", lead800, false },
    { "Lead 800 with its preamp up, state then prepare", lead800, true },
    { "Lead 800 with its preamp up, prepare then state, live", lead800, false, 44100.0, 512, {}, false },
    { "Jazz 120 louder, prepare then state, 48 kHz / 1024", jazz120, false, 48000.0, 1024 },
    { "double head with channel 3's gain down, prepare then state", doubleHead, false },
    { "double head with channel 3's knobs and mode, prepare then state, live", doubleHeadVoiced, false, 44100.0, 512,
      {}, false, 440.0, false, true },
    { "double head on channel 1 with its gain and mode, prepare then state, live 48 kHz", doubleHeadChannel1, false,
      48000.0, 512, {}, false, 440.0, false, true },
    { "double head with channel 3's knobs and mode, prepare then state", doubleHeadVoiced, false, 44100.0, 512,
      {}, true, 440.0, false, true },
    { "amplifier off, prepare then state", amplifierOff, false },
    { "amplifier off, prepare then state, live", amplifierOff, false, 44100.0, 512, {}, false },
    { "amplifier off, prepare then state, 96 kHz", amplifierOff, false, 96000.0, 512 },
    { "DI beside the microphone, prepare then state", diBeside, false },
    { "DI beside the microphone, state then prepare", diBeside, true },
    { "microphone 6 dB down, prepare then state", quieterMic, false },
    { "Master Tune 445, prepare then state", tune445, false, 44100.0, 512, {}, true, 445.0 },
    { "Master Tune 445, state then prepare", tune445, true, 44100.0, 512, {}, true, 445.0 },
    { "doubling on at 30 ms, prepare then state", doublingOn, false },
    { "doubling at 30 ms where the instance doubles at 15, prepare then state", doublingWider, false, 44100.0, 512, doublingInstance },
    { "capo at the third fret, prepare then state", capo3, false },
    { "capo at the third fret, prepare then state, live", capo3, false, 44100.0, 512, {}, false },
    { "softer velocities, prepare then state", softerVelocities, false },
    { "the effects rack on with a smaller reverb, prepare then state", smallerReverb, false },
    { "the effects rack on with a smaller reverb, prepare then state, live 48 kHz", smallerReverb, false, 48000.0, 512, {}, false },
    { "the effects rack on with a smaller reverb, state then prepare", smallerReverb, true },
    { "Lead 800 with its preamp up, played, prepared again, then state", lead800, false, 44100.0, 512, {}, true, 440.0, true },
    { "DI beside the microphone, played, prepared again, then state", diBeside, false, 44100.0, 512, {}, true, 440.0, true },
};

/** The processor's own state with the case's values, as the state writes them. */
juce::MemoryBlock restoredState (Kgrt3AudioProcessor& processor, const std::vector<Edit>& edits)
{
    std::vector<std::pair<int, float>> values;
    for (const auto& edit : edits)
        values.emplace_back (edit.id, edit.value);
    return savedsession::withValues (processor, values);
}

/** Renders whole blocks for at least `seconds`; a live host's blocks come
    no faster than they play, else the disk thread that streams the takes
    could not keep up with them (as it need not). */
std::vector<float> play (ListeningRig& rig, double seconds, bool offline)
{
    if (offline)
        return rig.render (seconds);
    std::vector<float> played;
    const double blockSeconds = rig.block / rig.rate;
    auto due = std::chrono::steady_clock::now();
    while ((double) played.size() < seconds * rig.rate)
    {
        const auto part = rig.render (blockSeconds);
        played.insert (played.end(), part.begin(), part.end());
        due += std::chrono::duration_cast<std::chrono::steady_clock::duration> (std::chrono::duration<double> (blockSeconds));
        std::this_thread::sleep_until (due);
    }
    return played;
}

/** The first 300 ms of an open E struck after `silenceSeconds` (whole
    blocks) of a session restored as the case says. */
std::vector<float> noteStart (const RestoreCase& c, double silenceSeconds)
{
    ListeningRig rig (c.rate, false, c.block, false);
    auto& processor = rig.processor();
    processor.setNonRealtime (c.offline);
    for (const auto& edit : c.instance)
        rig.fromEditor (edit.id, edit.value);
    if (c.playedBefore)
    {
        rig.prepare();
        rig.noteOn ({ 45 }, 100);
        play (rig, 0.5, c.offline);
        rig.noteOff ({ 45 });
        play (rig, 0.5, c.offline);
    }
    if (! c.stateFirst)
        rig.prepare();
    const auto state = restoredState (processor, c.state);
    // The host's state thread.
    std::thread host ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
    host.join();
    if (c.stateFirst)
        rig.prepare();
    processor.waitForLoadingThread();

    if (silenceSeconds > 0.0)
        play (rig, silenceSeconds, c.offline);
    rig.noteOn ({ 52 }, 100);
    auto played = play (rig, 0.3, c.offline);
    played.resize ((size_t) (0.3 * c.rate));
    return played;
}

/** The fundamental of the open E (or the note a capo makes of it) from 100 ms on. */
double pitchOf (const std::vector<float>& note, double rate)
{
    const auto from = (size_t) (0.1 * rate);
    return measureFundamental (note.data() + from, (int) (note.size() - from), rate, 100.0, 260.0);
}
} // namespace

TEST (RestoredSessionFirstBlock, ANoteOnTheFirstFrameSoundsAsTheSameNoteLater)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto first = noteStart (c, 0.0);
        const auto later = noteStart (c, 1.0);
        soundsalike::expectSoundsAsTheLaterNote (first, later);
        if (c.asIfRestoredFirst)
        {
            SCOPED_TRACE ("against the session restored before the preparation");
            auto restoredFirst = c;
            restoredFirst.stateFirst = true;
            soundsalike::expectSoundsAsTheLaterNote (first, noteStart (restoredFirst, 0.0));
        }
        if (c.tuneHz != 440.0)
        {
            // The open E at the state's tuning (E3 is 5 semitones under A3),
            // within what the library's takes are tuned to; the first note
            // at the pitch of the later one.
            const double expected = c.tuneHz / 2.0 * std::pow (2.0, -5.0 / 12.0);
            const double firstHz = pitchOf (first, c.rate), laterHz = pitchOf (later, c.rate);
            EXPECT_NEAR (1200.0 * std::log2 (laterHz / expected), 0.0, 8.0) << "cents off the state's tuning";
            EXPECT_NEAR (1200.0 * std::log2 (firstHz / laterHz), 0.0, 2.0) << "cents, the first note against the later";
        }
    }
}

namespace
{
struct BlockDuringRestoreCase
{
    const char* name;
    std::vector<Edit> state;
    bool offline;
    bool warmTables = false;   // the double head's triode tables are in the cache folder
};

// A Lead 800 session restores in some 25 ms; the double head builds and
// settles its channels (and reads 56 MB of tables from a warm cache) for
// some hundred milliseconds more.
const std::vector<BlockDuringRestoreCase> blockCases {
    { "Lead 800 with its preamp up, live", lead800, false },
    { "double head with channel 3's knobs and mode, live, no tables", doubleHeadVoiced, false },
    { "double head with channel 3's knobs and mode, live, tables in the cache", doubleHeadVoiced, false, true },
    { "Lead 800 with its preamp up, bounced", lead800, true },
    { "double head with channel 3's knobs and mode, bounced", doubleHeadVoiced, true },
};

/** The host's audio thread: how many blocks it asked for, the longest any
    of them took to come back, in milliseconds, and the blocks in which it
    slept and their CPU time. Only the call is measured: what the test keeps
    of a block is copied out after it, as its allocations (which a host's
    audio thread does not make) can wait on an allocator the restore is
    using, under a sanitizer for long. */
struct HostAudioThread
{
    double longestWaitMs = 0.0;
    int blocks = 0;
    AudioThreadSleeps sleeps;
    juce::AudioBuffer<float> buffer;

    /** One block as the host's audio thread asks for it; returns when it came back. */
    std::vector<float> block (ListeningRig& rig)
    {
        buffer.setSize (2, rig.block, false, false, true);
        buffer.clear();
        const auto start = std::chrono::steady_clock::now();
        sleeps.measure ([&] { rig.processBlockInto (buffer); });
        const std::chrono::duration<double, std::milli> waited = std::chrono::steady_clock::now() - start;
        longestWaitMs = std::max (longestWaitMs, waited.count());
        ++blocks;
        std::vector<float> played;
        ListeningRig::appendMono (buffer, played);
        return played;
    }
};
} // namespace

// A host that restores a project into an instance it has prepared, while its
// audio thread runs (it inserts the instance with a saved preset, or opens a
// project into running instances): a block issued 15 ms into the restore, and
// every one after it as the device asks for them, returns within a few
// milliseconds, playing silence, never an engine the restore is still
// building; the first note after the restore plays as the same session
// restored before the preparation plays it. A bounce's first block instead
// waits for the restore and plays as saved: a note struck in it too.
TEST (RestoredSessionFirstBlock, ABlockDuringARestoreNeverWaitsForItLiveAndPlaysAsSavedOnceItIsIn)
{
    for (const auto& b : blockCases)
    {
        SCOPED_TRACE (b.name);
        triodetables::setAside (! b.warmTables);
        if (b.warmTables)
            triodetables::makeWarm();

        RestoreCase reference { b.name, b.state, true };
        reference.offline = b.offline;
        const auto restoredFirst = noteStart (reference, 0.0);

        ListeningRig rig (44100.0, false, 512, false);
        auto& processor = rig.processor();
        processor.setNonRealtime (b.offline);
        rig.prepare();
        const auto state = restoredState (processor, b.state);

        std::atomic<bool> restoring { true };
        const auto begin = std::chrono::steady_clock::now();
        std::thread host ([&] {
            processor.setStateInformation (state.getData(), (int) state.getSize());
            restoring = false;
        });
        std::this_thread::sleep_until (begin + std::chrono::milliseconds (15));
        // A bounce's block is issued once the restore is under way: it keeps
        // blocks out under the callback lock, which it takes first. On a
        // loaded machine its thread may not have got there in 15 ms, and a
        // block before it plays the instance as it was, by design.
        while (b.offline && restoring.load())
        {
            if (! processor.getCallbackLock().tryEnter())
                break;
            processor.getCallbackLock().exit();
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        const bool restoredBeforeTheBlock = ! restoring.load();

        HostAudioThread audio;
        float peakDuring = 0.0f;   // what the blocks during the restore played
        std::vector<float> first;
        if (b.offline)
        {
            rig.noteOn ({ 52 }, 100);
            first = audio.block (rig);
        }
        else
        {
            const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                std::chrono::duration<double> (rig.block / rig.rate));
            for (auto due = std::chrono::steady_clock::now(); restoring.load(); std::this_thread::sleep_until (due))
            {
                due += period;
                const auto played = audio.block (rig);
                for (float v : played)
                    peakDuring = std::max (peakDuring, std::abs (v));
            }
        }
        host.join();
        const std::chrono::duration<double, std::milli> restoreMs = std::chrono::steady_clock::now() - begin;
        processor.waitForLoadingThread();
        std::cout << "[ restore  ] " << b.name << ": restored in " << restoreMs.count() << " ms; "
                  << audio.blocks << " block(s) during it, the longest waited " << audio.longestWaitMs << " ms; "
                  << audio.sleeps.describe() << (restoredBeforeTheBlock ? " (restored before the first block)" : "")
                  << std::endl;
        EXPECT_LT (peakDuring, 1.0e-6f) << "the blocks during the restore are silent (peak)";
        if (! b.offline)
        {
            // A live block neither waits for the restore nor does its work:
            // a silent block costs microseconds, a build hundreds of ms.
            if (AudioThreadSleeps::countsTheProductsSleeps)
                EXPECT_EQ (audio.sleeps.sleptBlocks, 0) << "a live block slept during the restore: " << audio.sleeps.describe();
            EXPECT_LT (audio.sleeps.maxCpuMs, 20.0) << audio.sleeps.describe();
        }

        if (first.empty())
            rig.noteOn ({ 52 }, 100);
        const auto rest = play (rig, 0.3, b.offline);
        first.insert (first.end(), rest.begin(), rest.end());
        first.resize (restoredFirst.size());
        soundsalike::expectSoundsAsTheLaterNote (first, restoredFirst);
    }
    triodetables::setAside (false);
}

// The last value sent for a parameter, from whichever thread, is the one
// shown and played. A host's automation applied on its audio thread while a
// change the editor made still waits for the end of the block is not
// overwritten by that older change; and automation the host sends with the
// blocks while it restores a session into a prepared instance is applied
// after the session's values, whatever kind of value it is, not lost under
// them (and not raced against the restore: run under the thread sanitizer
// too); a later restore stands over what the host sent before it began.

#include "e2e/PitchMeasure.h"
#include "fx/KVFxModuleV1.h"
#include "support/ListeningRig.h"
#include "support/RackNoiseAnswer.h"
#include "support/SavedSession.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr int idCapo = 15, idFxRack = 60, idCompToggle = 61, idCompThreshold = 65, idEqToggle = 73, idEqFreq1 = 83;
constexpr int idEqGain1 = 99, idAmpType = 206;

float hostShows (Kgrt3AudioProcessor& processor, int id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == juce::String (id))
                return ranged->convertFrom0to1 (ranged->getValue());
    ADD_FAILURE() << "parameter " << id << " is not a host parameter";
    return 0.0f;
}

/** The effects rack on with the compressor and a boosted first EQ band, so
    that the compressor's threshold and the band's frequency are heard. */
void heardSettings (ListeningRig& rig)
{
    rig.fromEditor (idFxRack, 1.0f);
    rig.fromEditor (idCompToggle, 1.0f);
    rig.fromEditor (idEqToggle, 1.0f);
    rig.fromEditor (idEqGain1, 12.0f);
}
} // namespace

// Capo 3 from the editor, then capo 5 by the host's automation before the
// same block: E3 plays A3 (capo 5), and the list and the host show 5.
TEST (HostLastValue, AutomationOnTheAudioThreadWinsOverAnOlderChangeStillWaiting)
{
    ListeningRig rig (44100.0);
    auto& processor = rig.processor();
    rig.render (0.1);   // names the audio thread: this one

    std::thread editor ([&] { rig.fromEditor (idCapo, 3.0f); });
    editor.join();
    rig.fromHost (idCapo, 5.0f);
    rig.render (0.1);

    EXPECT_EQ (processor.getParameterList().getParameter (idCapo), 5.0f);
    EXPECT_EQ (hostShows (processor, idCapo), 5.0f);
    rig.noteOn ({ 52 }, 100);
    const auto note = rig.render (1.0);
    const auto from = (size_t) (0.2 * rig.rate);
    const double hz = measureFundamental (note.data() + from, (int) (note.size() - from), rig.rate, 150.0, 300.0);
    EXPECT_NEAR (1200.0 * std::log2 (hz / 220.0), 0.0, 15.0) << hz << " Hz: E3 with capo 5 plays A3";
}

// A host restores a session into an instance it played and prepared again,
// and sends its automation with every block it issues meanwhile (the blocks
// play silence while the restore builds): once the restore is in, the last
// values sent are the ones shown, and the rack plays them.
TEST (HostLastValue, HostChangesSentDuringARestoreArePlayedOnceItIsIn)
{
    for (int round = 0; round < 8; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        ListeningRig rig (44100.0, true, 512);
        auto& processor = rig.processor();
        processor.setNonRealtime (false);
        heardSettings (rig);
        rig.render (0.2);
        // The double head's build makes the restore last a few hundred
        // milliseconds, as a real session's does.
        const auto session = savedsession::withValues (processor, { { idCompThreshold, -18.0f }, { idEqFreq1, 800.0f }, { idAmpType, 5.0f } });
        rig.prepare();   // prepared again: the state restores in place

        std::atomic<bool> restoring { true };
        const auto begin = std::chrono::steady_clock::now();
        std::thread host ([&] {
            processor.setStateInformation (session.getData(), (int) session.getSize());
            restoring = false;
        });
        // The host's automation once the restore has begun (its values wait
        // to be applied): a new value with each of the next blocks, the
        // state's own values never among them. The automation line then
        // stays flat: nothing more is sent.
        auto& list = processor.getParameterList();
        while (restoring.load() && ! list.hasPendingChanges()
               && std::chrono::steady_clock::now() < begin + std::chrono::seconds (10))
            std::this_thread::yield();
        const bool sentDuringTheRestore = restoring.load();
        float threshold = 0.0f, frequency = 0.0f;
        for (int sent = 0; sent < 3; ++sent)
        {
            threshold = -20.0f - (float) sent;
            frequency = 1500.0f + 50.0f * (float) sent;
            rig.fromHost (idCompThreshold, threshold);
            rig.fromHost (idEqFreq1, frequency);
            rig.render (rig.block / rig.rate);
        }
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
            std::chrono::duration<double> (rig.block / rig.rate));
        for (auto due = std::chrono::steady_clock::now(); restoring.load(); std::this_thread::sleep_until (due))
        {
            due += period;
            rig.render (rig.block / rig.rate);
        }
        host.join();
        processor.waitForLoadingThread();
        rig.render (0.2);
        ASSERT_TRUE (sentDuringTheRestore) << "the host sent its automation while the restore built the engine";

        EXPECT_NEAR (list.getParameter (idCompThreshold), threshold, 1.0e-4f);
        EXPECT_NEAR (hostShows (processor, idCompThreshold), threshold, 1.0e-3f);
        EXPECT_NEAR (list.getParameter (idEqFreq1), frequency, 0.5f);
        EXPECT_NEAR (hostShows (processor, idEqFreq1), frequency, 0.5f);
        // What the rack plays with, once the build worker (which a loaded
        // machine may hold up) has built what the blocks asked of it.
        auto& rack = *list.fxRack;
        list.buildWorker->waitUntilIdle();
        EXPECT_NEAR (rack.compressor.getThreshold(), threshold, 1.0e-4f);
        EXPECT_NEAR (rack.eq.getFrequency (0), frequency, 0.5f);

        // And as heard: the rack answers a burst of noise as an instance set
        // straight to the host's last values does.
        ListeningRig reference (44100.0, true, 512);
        heardSettings (reference);
        reference.fromEditor (idCompThreshold, threshold);
        reference.fromEditor (idEqFreq1, frequency);
        reference.render (0.2);
        reference.processor().getParameterList().buildWorker->waitUntilIdle();
        reference.render (0.1);
        const auto answer = RackNoiseAnswer::compare (RackNoiseAnswer::record (rack, 24),
                                                      RackNoiseAnswer::record (*reference.processor().getParameterList().fxRack, 24));
        EXPECT_GT (answer.peak, 1.0e-3f);
        EXPECT_LT (answer.difference, answer.peak * 1.0e-3f) << "peak " << answer.peak;
    }
}

namespace
{
constexpr int idMic1 = 0, idMaster = 2, idPanning = 3;

/** What a host hears of E3 held for a second: each channel's level and the pitch. */
struct Heard
{
    double leftDb = 0.0, rightDb = 0.0, hz = 0.0;
};

Heard playE3 (ListeningRig& rig)
{
    rig.noteOn ({ 52 }, 100);
    juce::AudioBuffer<float> buffer (2, rig.block);
    std::vector<float> left, right, mono;
    for (int done = 0; done < (int) rig.rate; done += rig.block)
    {
        buffer.clear();
        rig.processBlockInto (buffer);
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + rig.block);
        right.insert (right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + rig.block);
        ListeningRig::appendMono (buffer, mono);
    }
    rig.noteOff ({ 52 });
    rig.render (0.5);
    const auto from = (size_t) (0.2 * rig.rate);
    auto db = [from] (const std::vector<float>& x) { return 20.0 * std::log10 (listening::rms (x, from) + 1.0e-12); };
    return { db (left), db (right), measureFundamental (mono.data() + from, (int) (mono.size() - from), rig.rate, 120.0, 300.0) };
}

/** What an instance set straight to these values plays. */
Heard playedWhenSetStraight (const std::vector<std::pair<int, float>>& values)
{
    ListeningRig rig (44100.0);
    for (const auto& [id, value] : values)
        rig.fromEditor (id, value);
    rig.render (0.2);
    return playE3 (rig);
}

void expectHeardAlike (const Heard& heard, const Heard& expected)
{
    EXPECT_NEAR (heard.leftDb, expected.leftDb, 0.5) << "left channel level";
    EXPECT_NEAR (heard.rightDb, expected.rightDb, 0.5) << "right channel level";
    EXPECT_NEAR (1200.0 * std::log2 (heard.hz / expected.hz), 0.0, 15.0) << heard.hz << " Hz against " << expected.hz;
}

/** Keeps a restore, on its own thread, at the first value it sets of the
    watched parameter until the host has sent its changes: the host's
    automation then comes once the restore has begun, before the restore's
    own values of the parameters it sends. */
struct RestoreGate : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override
    {
        if (std::this_thread::get_id() == audioThread || reached.exchange (true))
            return;
        while (! released.load())
            std::this_thread::yield();
    }
    void parameterGestureChanged (int, bool) override {}

    std::thread::id audioThread = std::this_thread::get_id();
    std::atomic<bool> reached { false }, released { false };
};

juce::AudioProcessorParameter* parameterTheHostSees (Kgrt3AudioProcessor& processor, int id)
{
    for (auto* p : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (ranged->getParameterID() == juce::String (id))
                return ranged;
    return nullptr;
}

/** Restores the sessions one after another into a prepared instance with no
    block between, the host sending values (from its audio thread) while the
    first restore has just begun; then plays. */
void restoreWhileTheHostSends (ListeningRig& rig, const std::vector<juce::MemoryBlock>& sessions,
                               const std::vector<std::pair<int, float>>& sent)
{
    auto& processor = rig.processor();
    rig.prepare();   // prepared again: the sessions restore in place
    RestoreGate gate;
    auto* watched = parameterTheHostSees (processor, idMic1);
    ASSERT_NE (watched, nullptr);
    watched->addListener (&gate);
    std::thread host ([&] {
        for (const auto& session : sessions)
            processor.setStateInformation (session.getData(), (int) session.getSize());
    });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (! gate.reached.load() && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    const bool reached = gate.reached.load();
    for (const auto& [id, value] : sent)
        rig.fromHost (id, value);
    gate.released = true;
    host.join();
    watched->removeListener (&gate);
    processor.waitForLoadingThread();
    ASSERT_TRUE (reached) << "the restore set the watched value";
    rig.render (0.2);
}
} // namespace

// The host's automation sent just after a restore in place has begun, of a
// value the restore applies at once (the pan, a volume) as well as of one it
// leaves to the engine (the capo): each is the last value sent, so each is
// shown and played once the restore is in.
TEST (HostLastValue, HostChangesSentAsARestoreBeginsWinWhateverKindOfValue)
{
    const std::vector<std::pair<int, float>> sent { { idPanning, 40.0f }, { idMaster, 1.2f }, { idCapo, 5.0f } };
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        ListeningRig rig (44100.0);
        auto& processor = rig.processor();
        rig.render (0.2);
        const auto session = savedsession::withValues (processor, { { idMic1, 0.5f }, { idPanning, -50.0f }, { idMaster, 0.5f }, { idCapo, 3.0f } });
        restoreWhileTheHostSends (rig, { session }, sent);

        auto& list = processor.getParameterList();
        for (const auto& [id, value] : sent)
        {
            EXPECT_NEAR (list.getParameter (id), value, 1.0e-3f) << "parameter " << id << " as the instance holds it";
            EXPECT_NEAR (hostShows (processor, id), value, 1.0e-2f) << "parameter " << id << " as the host shows it";
        }
        expectHeardAlike (playE3 (rig), playedWhenSetStraight ({ { idMic1, 0.5f }, { idPanning, 40.0f }, { idMaster, 1.2f }, { idCapo, 5.0f } }));
    }
}

// Two restores in place, one after the other with no block between: what the
// host sent during the first is older than the second, whose values stand.
TEST (HostLastValue, ALaterRestoreStandsOverHostChangesHeldDuringAnEarlierOne)
{
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        ListeningRig rig (44100.0);
        auto& processor = rig.processor();
        rig.render (0.2);
        const auto first = savedsession::withValues (processor, { { idMic1, 0.5f }, { idPanning, -50.0f }, { idCapo, 3.0f } });
        const auto second = savedsession::withValues (processor, { { idMic1, 0.5f }, { idPanning, -20.0f }, { idCapo, 2.0f } });
        restoreWhileTheHostSends (rig, { first, second }, { { idPanning, 40.0f }, { idCapo, 5.0f } });

        auto& list = processor.getParameterList();
        EXPECT_NEAR (list.getParameter (idPanning), -20.0f, 1.0e-3f);
        EXPECT_NEAR (hostShows (processor, idPanning), -20.0f, 1.0e-2f);
        EXPECT_EQ (list.getParameter (idCapo), 2.0f);
        EXPECT_EQ (hostShows (processor, idCapo), 2.0f);
        expectHeardAlike (playE3 (rig), playedWhenSetStraight ({ { idMic1, 0.5f }, { idPanning, -20.0f }, { idCapo, 2.0f } }));
    }
}

// Switching the echo or a tap: what the switch reads is heard. Two instances
// play the same short chord, one with the echo; the other has none, and
// their difference is the echo. Switched off and on again from the host,
// the echoes the echo held resume where they were.

#include "fx/KVFxModuleV1.h"
#include "support/ListeningRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace
{
struct Take
{
    std::vector<float> chord, resumed;
};

Take playWithEcho (bool echo)
{
    ListeningRig rig (44100.0, true);
    rig.fromEditor (195, 0.0f);   // no reverb: the echo alone
    rig.fromHost (131, echo ? 1.0f : 0.0f);
    rig.render (0.2);
    rig.noteOn ({ 52, 59, 64 });
    Take take;
    take.chord = rig.render (0.05);
    rig.noteOff ({ 52, 59, 64 });
    auto rest = rig.render (0.2);   // the default echo repeats after 0.5 s
    take.chord.insert (take.chord.end(), rest.begin(), rest.end());
    rig.fromHost (131, 0.0f);
    rig.render (1.5);               // the chord has died away
    rig.fromHost (131, echo ? 1.0f : 0.0f);
    take.resumed = rig.render (0.5);
    return take;
}
} // namespace

TEST (EchoSwitch, EchoesHeldWhenSwitchedOffResumeWhenSwitchedOn)
{
    const auto withEcho = playWithEcho (true);
    const auto without = playWithEcho (false);
    ASSERT_EQ (withEcho.resumed.size(), without.resumed.size());

    std::vector<float> echo (withEcho.resumed.size());
    for (size_t i = 0; i < echo.size(); ++i)
        echo[i] = withEcho.resumed[i] - without.resumed[i];
    const double chord = listening::rms (without.chord);
    ASSERT_GT (chord, 1.0e-3) << "the chord sounds";
    EXPECT_GT (listening::rms (echo), 0.05 * chord) << "the held echo of the chord is heard again";
}

namespace
{
constexpr int idEchoOn = 131, idTap1On = 141, idTap2On = 142, idReverbOn = 195;
constexpr int tapController = 22;
constexpr int tapControllerRow = 4 + tapController;   // the rows of controllers follow velocity, pressure and the wheel

/** A chord with the echo on and no tap on; a learned controller then
    switches tap 1 on (or, for the reference, leaves it off) while the build
    worker holds the echo's lock. What plays after the chord is returned. */
std::vector<float> switchTapWhileTheEchoIsHeld (bool switchOn, float& shown)
{
    ListeningRig rig (44100.0, true, 512, false);
    auto& list = rig.processor().getParameterList();
    list.setControllerRow (tapControllerRow, idTap1On);
    rig.prepare();
    rig.fromEditor (idReverbOn, 0.0f);   // no reverb: the echo alone
    rig.fromEditor (idTap1On, 0.0f);
    rig.fromEditor (idTap2On, 0.0f);
    rig.fromHost (idEchoOn, 1.0f);
    rig.render (0.2);

    {
        // As the build worker giving a tap its lines holds the lock.
        std::atomic<bool> held { false }, release { false };
        std::thread worker ([&] {
            const std::lock_guard<FxRecursiveMutex> guard (list.fxRack->delay.getLock());
            held = true;
            while (! release.load())
                std::this_thread::yield();
        });
        while (! held.load())
            std::this_thread::yield();
        rig.pending.addEvent (juce::MidiMessage::controllerEvent (1, tapController, switchOn ? 127 : 0), 0);
        rig.render (0.05);
        release = true;
        worker.join();
    }
    shown = list.getParameter (idTap1On);

    rig.noteOn ({ 52, 59, 64 });
    auto played = rig.render (0.05);
    rig.noteOff ({ 52, 59, 64 });
    const auto rest = rig.render (1.0);   // the default echo repeats after 0.5 s
    played.insert (played.end(), rest.begin(), rest.end());
    return played;
}
} // namespace

// A tap switched on by a learned controller (on the audio thread) while the
// echo's lock is held and no tap is on: the switch reads on, and the echo is
// heard from a later block, not never.
TEST (EchoSwitch, ATapSwitchedOnWhileTheEchoIsHeldAndNoTapIsOnIsHeard)
{
    float shownOn = 0.0f, shownOff = 0.0f;
    const auto withTap = switchTapWhileTheEchoIsHeld (true, shownOn);
    const auto without = switchTapWhileTheEchoIsHeld (false, shownOff);
    EXPECT_EQ (shownOn, 1.0f) << "the switch reads on";
    ASSERT_EQ (withTap.size(), without.size());

    std::vector<float> echo (withTap.size());
    for (size_t i = 0; i < echo.size(); ++i)
        echo[i] = withTap[i] - without[i];
    const double chord = listening::rms (without, 0, (size_t) (0.1 * 44100));
    ASSERT_GT (chord, 1.0e-3) << "the chord sounds";
    const double heard = listening::rms (echo, (size_t) (0.45 * 44100), (size_t) (0.9 * 44100));
    EXPECT_GT (heard, 0.05 * chord) << "the chord's echo is heard (" << heard << " against the chord's " << chord << ")";
}

// Switching the echo off and on again from the host: the echoes it held
// resume where they were. Two instances play the same short chord, one
// switching its echo; the other has none, and their difference is the echo.

#include "support/ListeningRig.h"

#include <gtest/gtest.h>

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

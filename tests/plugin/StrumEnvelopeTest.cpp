// The envelope of strummed notes, heard through the processor: with the
// strum envelope on mute depth a held strum falls to -40 dB over the depth's
// time; on body response a strum that is let go rings out over the response
// time; a note that was not strummed keeps its own envelope whatever they say.

#include "support/ListeningRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace strumenvelope
{
constexpr double rate = 48000.0;
constexpr int strumKey = 72;

/** The level in dB of a stretch of a render, from and to in seconds. */
double levelDb (const std::vector<float>& signal, double from, double to)
{
    const auto begin = (size_t) std::max (0.0, from * rate);
    const auto end = std::min (signal.size(), (size_t) (to * rate));
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i)
        sum += (double) signal[i] * signal[i];
    return 10.0 * std::log10 (sum / (double) std::max<size_t> (1, end - begin) + 1e-20);
}

/** A rig with the keys strumming chord slot 1 and the strum envelope set from the host. */
std::unique_ptr<ListeningRig> strummingRig (float adsrSwitch, float bodyResponse, float muteDepth)
{
    auto rig = std::make_unique<ListeningRig> (rate, false, 256);
    rig->fromHost (18, 1.0f);
    rig->fromHost (21, adsrSwitch);
    rig->fromHost (22, bodyResponse);
    rig->fromHost (23, muteDepth);
    rig->render (0.1);
    return rig;
}

TEST (StrumEnvelope, TheMuteDepthTakesAHeldStrumDownToMinus40dBOverItsTime)
{
    // 0.7 to 0.8 s after the strum against its first 50 ms, the key held all along.
    auto fallWhileHeld = [] (float adsrSwitch, float muteDepthMs)
    {
        auto rig = strummingRig (adsrSwitch, 8.0f, muteDepthMs);
        EXPECT_TRUE (rig->installed);
        rig->noteOn ({ strumKey }, 100);
        const auto held = rig->render (1.0);
        return levelDb (held, 0.7, 0.8) - levelDb (held, 0.0, 0.05);
    };
    const double short60 = fallWhileHeld (1.0f, 60.0f);
    const double long1000 = fallWhileHeld (1.0f, 1000.0f);
    const double unmuted = fallWhileHeld (0.0f, 60.0f);
    SCOPED_TRACE ("falls: 60 ms " + std::to_string (short60) + " dB, 1000 ms " + std::to_string (long1000)
                  + " dB, body response " + std::to_string (unmuted) + " dB");

    EXPECT_LE (short60, -30.0) << "a short mute depth has taken the strum down to -40 dB";
    EXPECT_LE (long1000, unmuted - 6.0) << "a long one is taking it down";
    EXPECT_LE (short60, long1000 - 10.0) << "the shorter, the deeper";
    EXPECT_GE (unmuted, -12.0) << "on body response a held strum rings";
}

TEST (StrumEnvelope, TheBodyResponseIsTheRingOfAStrumThatIsLetGo)
{
    const struct { const char* what; float bodyResponse; double atMost, atLeast; } cases[] = {
        { "body response 0.1 s", 0.1f, -30.0, -200.0 },
        { "body response 16 s", 16.0f, 0.0, -12.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto rig = strummingRig (0.0f, c.bodyResponse, 500.0f);
        ASSERT_TRUE (rig->installed);
        rig->noteOn ({ strumKey }, 100);
        rig->render (0.5);
        rig->noteOff ({ strumKey });
        const auto released = rig->render (0.6);
        const double letGo = (double) (rig->output.size() - released.size()) / rate;
        const double beforeRelease = levelDb (rig->output, letGo - 0.1, letGo);
        const double fall = levelDb (released, 0.4, 0.5) - beforeRelease;
        EXPECT_LE (fall, c.atMost);
        EXPECT_GE (fall, c.atLeast);
    }
}

TEST (StrumEnvelope, ANoteThatWasNotStrummedKeepsItsOwnEnvelope)
{
    auto play = [] (float adsrSwitch, float bodyResponse, float muteDepth)
    {
        ListeningRig rig (rate, false, 256);
        rig.fromHost (21, adsrSwitch);
        rig.fromHost (22, bodyResponse);
        rig.fromHost (23, muteDepth);
        rig.render (0.1);
        rig.noteOn ({ 52 }, 100);
        rig.render (0.5);
        rig.noteOff ({ 52 });
        rig.render (0.5);
        return rig.output;
    };
    const auto reference = play (0.0f, 8.0f, 500.0f);
    ASSERT_GT (levelDb (reference, 0.1, 0.3), -60.0) << "the note sounds";
    for (const auto& other : { play (1.0f, 8.0f, 60.0f), play (0.0f, 0.1f, 500.0f) })
    {
        ASSERT_EQ (other.size(), reference.size());
        float largest = 0.0f;
        for (size_t i = 0; i < reference.size(); ++i)
            largest = std::max (largest, std::abs (other[i] - reference[i]));
        EXPECT_LT (largest, 1e-6f) << "the strum envelope changed a note the keys played alone";
    }
}
} // namespace strumenvelope

/*
 * Checks a memory voice one frame at a time: how its envelope rises, holds and releases, how its
 * step through the take follows the tuning, and what it reads from the take. Each case builds a
 * take, a voice configuration and an envelope, hands them to prepare, then calls processFrame and
 * looks at the output or at the voice's own level, position step and flags. Takes hold a constant
 * value, so any change in the output comes from the envelope or the interpolation. Instrument,
 * voice and take all run at 44100 Hz, which lets times be checked as frame counts.
 */
#include "EngineTestSupport.h"

#include "engine/KVMemoryVoice.h"
#include "engine/KVSample.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
/** A take held whole in memory, at the engine rate, with the given frames. */
std::unique_ptr<KVSample> memoryTake (std::vector<float> frames, int channels = 1)
{
    auto s = std::make_unique<KVSample>();
    s->headBuffer = std::move (frames);
    s->isStreamed = false;
    s->reader.channels = channels;
    // Counts from headBuffer because frames has been moved from by now. The buffer holds one float
    // per channel and frame, so 600 floats in stereo make 300 frames.
    s->reader.numFrames = s->headBuffer.size() / (size_t) channels;
    s->reader.sampleRate = 44100.0f;
    s->info.gain = 1.0f;
    s->info.useLoop = 0;
    s->info.groupId = 80;
    s->isLoaded = true;
    return s;
}

// An instrument with one voice on it, ready for prepare. The voice is given the instrument's
// address, so the instrument must stay declared first: it is then built before the voice and
// destroyed after it.
struct VoiceRig
{
    VoiceRig()
    {
        KVUtility::initTables();
        instrument.initVelocityCurve();
        instrument.setSamplerate (44100.0f);
    }
    KVInstrument instrument { 1, false, 1024, 8, nullptr, nullptr };
    KVMemoryVoice voice { &instrument, nullptr };
};

// A sustain level of 0 dB equals the attack's peak, so the decay has nowhere to fall and the level
// stays at 1 until the release, unless a test lowers it.
KVEnvelopeConfig envelopeWith (int curve, float attack, float release)
{
    KVEnvelopeConfig e;
    e.curve = curve;
    e.attackTime = attack;
    e.decayTime = 1.0f;
    e.sustainLevel = 0.0f;
    e.releaseTime = release;
    return e;
}

/** Frames until the voice stops, at most limit. */
int framesUntilEnd (KVVoice& voice, int limit)
{
    // The count includes the call that returns false, so a result of 300 means 299 frames were
    // rendered before it. A voice still running after limit frames gives -1, which no expected
    // count matches.
    for (int n = 1; n <= limit; ++n)
    {
        float l, r;
        if (! voice.processFrame (&l, &r))
            return n;
    }
    return -1;
}
} // namespace

TEST (VoiceEnvelope, AttackShapes)
{
    {
        VoiceRig rig;
        auto take = memoryTake (std::vector<float> (44100, 0.5f));
        KVVoice::VoiceConfig config;
        config.velocity = 127;
        auto e = envelopeWith (KVEnvelopeConfig::linear, 0.0f, 0.1f);
        ASSERT_TRUE (rig.voice.prepare (take.get(), config, e, 0, 0));
        float l, r;
        rig.voice.processFrame (&l, &r);
        EXPECT_EQ (rig.voice.level, 1.0f) << "no attack time: full level on the first frame";
        EXPECT_FALSE (rig.voice.attacking);
        EXPECT_FLOAT_EQ (l, 0.5f);
    }
    {
        // The exponential attack ends on the first level above 1, set to exactly 1.
        VoiceRig rig;
        auto take = memoryTake (std::vector<float> (44100, 0.5f));
        KVVoice::VoiceConfig config;
        config.velocity = 127;
        auto e = envelopeWith (KVEnvelopeConfig::exponential, 0.01f, 0.1f);
        ASSERT_TRUE (rig.voice.prepare (take.get(), config, e, 0, 0));
        float last = 0.0f, l, r;
        int frames = 0;
        // The cap turns an attack that never ends into a failed expectation instead of a hang.
        while (rig.voice.attacking && frames < 10000)
        {
            // Taken before the step, so after the loop it holds the level just before the attack
            // ended.
            last = rig.voice.level;
            rig.voice.processFrame (&l, &r);
            ++frames;
        }
        EXPECT_EQ (rig.voice.level, 1.0f);
        EXPECT_LT (last, 1.0f);
        EXPECT_NEAR (frames, 441 * std::log (1.5873016 / 0.5873016), 3) << "reaches 1 after ln(1.587/0.587) time constants";
    }
    {
        // Linear and quadratic attacks take attackFrames frames.
        for (int curve : { KVEnvelopeConfig::linear, KVEnvelopeConfig::quadratic, KVEnvelopeConfig::hyperbolic })
        {
            VoiceRig rig;
            auto take = memoryTake (std::vector<float> (44100, 0.5f));
            KVVoice::VoiceConfig config;
            auto e = envelopeWith (curve, 0.01f, 0.1f);
            ASSERT_TRUE (rig.voice.prepare (take.get(), config, e, 0, 0));
            // The expected count is 439: 0.01f lies slightly below 0.01, so the product with
            // 44100.0 truncates to 440, and one frame is taken off for the counter's start at 1.
            int frames = 0;
            float l, r;
            while (rig.voice.attacking && frames < 10000)
            {
                rig.voice.processFrame (&l, &r);
                ++frames;
            }
            // stageCounter starts at 1 and the attack ends when it reaches attackFrames.
            EXPECT_EQ (frames, (int) (44100.0 * 0.01f) - 1) << "curve " << curve;
            EXPECT_EQ (rig.voice.level, 1.0f);
        }
    }
}

TEST (VoiceEnvelope, ReleasesEndWhereTheirCurveSays)
{
    const struct { int curve; int expectedFrames; int tolerance; } cases[] = {
        { KVEnvelopeConfig::linear, 441, 1 },
        { KVEnvelopeConfig::quadratic, 441, 1 },
        // One-pole steps towards -0.5873 cross 0 after ln(1.5873/0.5873) time constants.
        { KVEnvelopeConfig::exponential, (int) (441 * std::log (1.5873016 / 0.5873016)), 3 },
        { KVEnvelopeConfig::hyperbolic, (int) (441 * std::log (1.5873016 / 0.5873016)), 3 },
    };
    for (const auto& c : cases)
    {
        VoiceRig rig;
        // Far longer than the 5100 frames stepped at most, so only the release can end the voice.
        auto take = memoryTake (std::vector<float> (88200, 0.5f));
        KVVoice::VoiceConfig config;
        auto e = envelopeWith (c.curve, 0.0f, 0.01f);
        e.sustainLevel = 0.0f;
        ASSERT_TRUE (rig.voice.prepare (take.get(), config, e, 0, 0));
        float l, r;
        for (int i = 0; i < 100; ++i)
            rig.voice.processFrame (&l, &r);
        // Set before startRelease so that every curve falls from exactly 1, which the expected
        // counts assume.
        rig.voice.level = 1.0f;
        rig.voice.startRelease();
        EXPECT_NEAR (framesUntilEnd (rig.voice, 5000), c.expectedFrames, c.tolerance) << "curve " << c.curve;
        EXPECT_FALSE (rig.voice.active);
    }
}

TEST (VoiceEnvelope, NegativeStartWaitsSilentlyWithTheEnvelopeFrozen)
{
    VoiceRig rig;
    auto take = memoryTake (std::vector<float> (44100, 0.5f));
    KVVoice::VoiceConfig config;
    config.startPosition = -10.0;
    config.velocity = 127;
    auto e = envelopeWith (KVEnvelopeConfig::linear, 0.0f, 0.1f);
    ASSERT_TRUE (rig.voice.prepare (take.get(), config, e, 0, 0));
    float l, r;
    // From -10 at a step of one frame, ten calls cover positions -10 to -1. The eleventh reads
    // position 0, and without an attack time it is at full level at once.
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_TRUE (rig.voice.processFrame (&l, &r));
        EXPECT_EQ (l, 0.0f);
        EXPECT_EQ (rig.voice.level, 0.0f);
    }
    rig.voice.processFrame (&l, &r);
    EXPECT_FLOAT_EQ (l, 0.5f);
}

TEST (VoiceEnvelope, HoldLastsItsTimeOnEveryNote)
{
    VoiceRig rig;
    auto take = memoryTake (std::vector<float> (44100, 0.5f));
    auto holdFrames = [&]
    {
        KVVoice::VoiceConfig config;
        auto e = envelopeWith (KVEnvelopeConfig::linear, 0.0f, 0.1f);
        e.holdTime = 0.005f;   // 220 frames
        // Below the peak on purpose: at 0 dB the level would stay at 1 and the end of the hold
        // could not be seen.
        e.sustainLevel = -6.0f;
        EXPECT_TRUE (rig.voice.prepare (take.get(), config, e, 0, 0));
        int held = 0;
        float l, r;
        // This frame completes the attack and is not counted. The loop then counts each later
        // frame, including the one that first leaves level 1.
        rig.voice.processFrame (&l, &r);
        while (rig.voice.level == 1.0f && held < 1000)
        {
            rig.voice.processFrame (&l, &r);
            ++held;
        }
        rig.voice.reset();
        return held;
    };
    // 220 held frames, then the first decaying one.
    EXPECT_EQ (holdFrames(), 221);
    // Same voice and take again, so a hold counter carried over from the first note would show as
    // a different count.
    EXPECT_EQ (holdFrames(), 221) << "a second note holds as long as the first";
}

TEST (VoicePitch, IncrementFollowsTuneShiftAndMasterTune)
{
    // Shifts are in semitones and tunes in cents, so 150 gives 1.5 / 12 of an octave. Master tunes
    // are expected in whole cents: 445 against 440 is 19.56 cents, taken as 20. At 460 the ratio
    // is expected to stay 1.
    const struct { int masterTune; int shift; int tune; double ratio; } cases[] = {
        { 440, 0, 0, 1.0 },
        { 445, 0, 0, std::pow (2.0, 20.0 / 1200.0) },
        { 430, 0, 0, std::pow (2.0, -40.0 / 1200.0) },
        { 450, 0, 0, std::pow (2.0, 39.0 / 1200.0) },
        { 460, 0, 0, 1.0 },
        { 440, 24, 0, 4.0 },
        { 440, 30, 0, std::pow (2.0, 30.0 / 12.0) },
        { 440, -7, 0, std::pow (2.0, -7.0 / 12.0) },
        { 440, 0, 150, std::pow (2.0, 1.5 / 12.0) },
    };
    for (const auto& c : cases)
    {
        VoiceRig rig;
        // Must come before prepare, since the increment is checked straight after it, with no
        // frame rendered.
        rig.instrument.masterTune = c.masterTune;
        auto take = memoryTake (std::vector<float> (1000, 0.5f));
        take->info.tune = c.tune;
        KVVoice::VoiceConfig config;
        config.pitchShift = c.shift;
        auto e = envelopeWith (KVEnvelopeConfig::linear, 0.0f, 0.1f);
        ASSERT_TRUE (rig.voice.prepare (take.get(), config, e, 0, 0));
        EXPECT_NEAR (rig.voice.increment, c.ratio, 1e-5 * c.ratio)
            << "master " << c.masterTune << " shift " << c.shift << " tune " << c.tune;
    }
}

TEST (VoiceSamples, InterpolationKeepsDcAndMonoTakesFeedBothChannels)
{
    VoiceRig rig;
    auto take = memoryTake (std::vector<float> (4000, 0.25f));
    KVVoice::VoiceConfig config;
    // A step of about 1.335 makes the fraction vary from frame to frame. The 2001 frames cover
    // about 2671 positions, so the take of 4000 does not run out.
    config.pitchShift = 5;
    config.velocity = 127;
    auto e = envelopeWith (KVEnvelopeConfig::linear, 0.0f, 0.1f);
    e.sustainLevel = 0.0f;
    e.decayTime = 1000.0f;
    ASSERT_TRUE (rig.voice.prepare (take.get(), config, e, 0, 0));
    float l, r;
    // Brings the level up from 0 first, because the loop divides by it to take the envelope out of
    // the sample.
    rig.voice.processFrame (&l, &r);
    for (int i = 0; i < 2000; ++i)
    {
        ASSERT_TRUE (rig.voice.processFrame (&l, &r));
        ASSERT_EQ (l, r);
        ASSERT_NEAR (l / rig.voice.level, 0.25f, 1e-5f) << "frame " << i;
    }

    float exact = 0.0f, right = 0.0f;
    rig.voice.getAudioSamples (7, &exact, &right);
    EXPECT_EQ (exact, 0.25f);
    float outside = -1.0f;
    // Frames run from 0 to 3999, so 4000 is the first one past the end. The preset -1 cannot come
    // from a take of 0.25.
    rig.voice.getAudioSamples (4000, &outside, &right);
    EXPECT_EQ (outside, -1.0f) << "a frame not held leaves the output alone";
}

TEST (VoiceSamples, NonLoopedTakeEndsTheVoice)
{
    VoiceRig rig;
    auto take = memoryTake (std::vector<float> (300, 0.5f));
    KVVoice::VoiceConfig config;
    auto e = envelopeWith (KVEnvelopeConfig::linear, 0.0f, 0.1f);
    ASSERT_TRUE (rig.voice.prepare (take.get(), config, e, 0, 0));
    EXPECT_EQ (framesUntilEnd (rig.voice, 1000), 300);
    EXPECT_FALSE (rig.voice.prepare (nullptr, config, e, 0, 0)) << "no take, no start";
}

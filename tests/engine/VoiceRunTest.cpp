// Voices render a run of frames one voice after another between events; the
// mix must be the same, to the bit, as rendering every voice frame by frame.

#include "EngineTestSupport.h"

#include "engine/KVControlModule.h"
#include "engine/KVMemoryVoice.h"
#include "engine/KVSample.h"
#include "plugin/KVConfigurator.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
constexpr int bufferFrames = 4096;   // small, so disk voices swap buffers within the render
const std::string database = "KGRTFg";

/** Turns note-on and note-off events into notes of the generated library:
    the note's string from its number, fret from its velocity. */
class NoteControlModule final : public KVControlModule
{
public:
    using KVControlModule::KVControlModule;

    void processMidi (KVMidiEvent& event, KVCtrlMsg& msg) override
    {
        const int string = event.data1 % 6;
        msg.type = event.status == 0x90 ? KVCtrlMsg::NoteOn : KVCtrlMsg::NoteOff;
        msg.resolved = true;
        msg.ext.groupId = 84 - string;
        msg.ext.note = KVLibraryWriter::openStrings[string] + event.data1 / 6 % 20;
        msg.ext.velocity = 100;
    }
    void processCtrlMsg (KVCtrlMsg&) override {}
    void checkAndUpdateRiff() override {}
    void checkAndUpdatePattern() override {}
};

/** How the voices of a render are shaped and enveloped. */
struct Shaping
{
    bool fixedGain = false;   // a gain a run can read once (else one that depends on the position)
    int curve = KVEnvelopeConfig::exponential;
    int attackOffset = 0;     // frames of the takes' attacks that keep the note's attack gain
    bool doubling = false;
};

/** Shapes each voice on its own (a level that depends on the voice's
    position, or the fixed gain and attack glide that runs read once) and says
    whether voices may render alone. */
class ShapingConfigurator final : public KVConfigurator
{
public:
    ShapingConfigurator (bool alone, const Shaping& how) : rendersAlone (alone), shaping (how) {}

    static constexpr float gain = 1.2f, pickRatio = 1.5f, glide = 0.995f;

    void configVoiceSamples1 (float& left, float& right, KVSample* sample, KVVoice* voice) const override
    {
        if (shaping.fixedGain)
        {
            float divisor = pickRatio;
            if (sample->info.attackOffset != 0)
            {
                if (voice->position >= (double) sample->info.attackOffset)
                    voice->config.attackGain = (1.0f - glide) * pickRatio + glide * voice->config.attackGain;
                divisor = voice->config.attackGain;
            }
            left = left * gain / divisor;
            right = left;
            return;
        }
        const float shape = 0.5f + 0.25f * (float) std::fmod (voice->position, 7.0);
        left *= shape;
        right *= 1.0f - 0.5f * shape;
    }
    bool voiceRendersAlone (const KVVoice&) const override { return rendersAlone; }
    bool shapingForRun (const KVVoice&, KVVoiceShaping& s) const override
    {
        s.gain = gain;
        s.pickRatio = pickRatio;
        s.attackGlide = glide;
        return shaping.fixedGain;
    }
    void configVoicePreparation (KVVoice::VoiceConfig& config, KVSample* sample, KVEnvelopeConfig& envelope,
                                 KVCtrlExt&, KVVoice*, int) const override
    {
        if (! shaping.fixedGain)
            return;
        envelope.curve = shaping.curve;
        envelope.attackTime = 0.004f;
        envelope.holdTime = 0.003f;
        envelope.sustainLevel = -6.0f;
        config.attackGain = 2.5f;
        sample->info.attackOffset = shaping.attackOffset;
    }

    void configuratorInitOrReset() override {}
    void configInstSamples1 (float&, float&) const override {}
    void configInstAmp (float**, int, int, SwitchableAmpProcessor*) override {}
    void configInstFX1 (float**, int, int, KVFxModuleV1*) const override {}
    void configLiveVoiceEnvelope (KVVoice*, KVEnvelopeConfig::EnvType, float, int, int) override {}
    void configSoundMode (std::vector<std::vector<std::vector<float>>>&, int, KVFxModuleV1*, int) override {}
    void onVoiceReset (KVVoice*) override { ++resets; }
    void onVoiceStartRelease (KVVoice*) override {}
    void processBend (float&, float&, int) override {}
    bool loadSampleHelper1 (std::string) override { return true; }

    bool rendersAlone;
    Shaping shaping;
    int resets = 0;
};

KVMidiEvent noteEvent (int frame, int number, bool on)
{
    KVMidiEvent e;
    e.numBytes = 3;
    e.status = on ? 0x90 : 0x80;
    e.data1 = (uint8_t) number;
    e.data2 = on ? 100 : 0;
    e.samplePosition = frame;
    e.fromHost = 1;
    return e;
}

struct Mix
{
    std::vector<float> left, right;
    int resets = 0;
};

/** Renders host blocks of blockSize frames: a note starts about every 600
    frames, every third one is let go 2500 frames later, and more notes play
    than there are voices. */
Mix render (bool diskStreaming, bool alone, int blockSize, int frames, const Shaping& shaping = {})
{
    FakeHost host (true);
    TestInstrument inst (diskStreaming, bufferFrames, 8, &host, 48000.0f);
    inst->dbName = database;
    inst->audioModule.sizeCyclePositions();   // every render picks the same takes
    NoteControlModule control (inst.instrument.get());
    ShapingConfigurator configurator (alone, shaping);
    inst->doubling = shaping.doubling;
    inst->controlModule = &control;
    inst->configurator = &configurator;

    std::vector<KVMidiEvent> score;
    for (int n = 0; n * 600 < frames; ++n)
    {
        const int start = n * 600 + (n * 37) % 211;
        score.push_back (noteEvent (start, n, true));
        if (n % 3 == 0)
            score.push_back (noteEvent (start + 2500, n, false));
    }

    Mix mix;
    mix.left.assign ((size_t) frames, 0.0f);
    mix.right.assign (mix.left.size(), 0.0f);
    for (int start = 0; start < frames; start += blockSize)
    {
        const int n = std::min (blockSize, frames - start);
        inst->midiEvents.clear();
        for (auto e : score)
            if (e.samplePosition >= start && e.samplePosition < start + n)
            {
                e.samplePosition -= start;
                inst->midiEvents.push_back (e);
            }
        float* channels[2] = { mix.left.data() + start, mix.right.data() + start };
        inst->beginHostBlock (n);
        inst->processAudio (channels, 2, n);
    }
    inst->controlModule = nullptr;
    inst->configurator = nullptr;
    mix.resets = configurator.resets;
    return mix;
}

class VoiceRuns : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        generatedLibrary();
        ASSERT_EQ (KVSamplePool::getInstance()->addDB (database, bufferFrames), 0);
    }
    static void TearDownTestSuite() { KVSamplePool::getInstance()->removeDB (database); }
};
} // namespace

TEST_F (VoiceRuns, SoundTheSameAsFrameByFrame)
{
    const struct { bool disk; int blockSize; } cases[] = { { false, 700 }, { true, 700 }, { true, 1500 }, { false, 97 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.disk ? "disk" : "memory") << " voices, blocks of " << c.blockSize);
        const auto frameByFrame = render (c.disk, false, c.blockSize, 24000);
        const auto runs = render (c.disk, true, c.blockSize, 24000);

        float peak = 0.0f;
        for (float v : frameByFrame.left)
            peak = std::max (peak, std::abs (v));
        ASSERT_GT (peak, 0.01f) << "the notes sound";
        EXPECT_GT (frameByFrame.resets, 0) << "voices were stolen or ended within the render";
        EXPECT_EQ (runs.resets, frameByFrame.resets);

        ASSERT_EQ (runs.left.size(), frameByFrame.left.size());
        for (size_t i = 0; i < runs.left.size(); ++i)
        {
            ASSERT_EQ (runs.left[i], frameByFrame.left[i]) << "frame " << i;
            ASSERT_EQ (runs.right[i], frameByFrame.right[i]) << "frame " << i;
        }
    }
}

TEST_F (VoiceRuns, ShapedOnceARunSoundTheSameAsFrameByFrame)
{
    // Voices whose shaping a run reads once render in a tight loop through
    // every stage of their envelope; each case against frame by frame.
    using E = KVEnvelopeConfig;
    const struct { bool disk; int blockSize; Shaping shaping; } cases[] = {
        { true, 700, { true, E::exponential, 0, false } },   { false, 700, { true, E::exponential, 0, false } },
        { true, 1500, { true, E::linear, 0, false } },       { false, 97, { true, E::quadratic, 0, false } },
        { true, 700, { true, E::hyperbolic, 0, false } },    { true, 700, { true, E::exponential, 900, false } },
        { false, 700, { true, E::linear, 900, false } },     { true, 512, { true, E::exponential, 0, true } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << (c.disk ? "disk" : "memory") << " voices, blocks of " << c.blockSize
                                         << ", curve " << c.shaping.curve << ", attack offset "
                                         << c.shaping.attackOffset << (c.shaping.doubling ? ", doubling" : ""));
        const auto frameByFrame = render (c.disk, false, c.blockSize, 24000, c.shaping);
        const auto runs = render (c.disk, true, c.blockSize, 24000, c.shaping);

        float peak = 0.0f;
        for (float v : frameByFrame.left)
            peak = std::max (peak, std::abs (v));
        ASSERT_GT (peak, 0.01f) << "the notes sound";
        EXPECT_EQ (runs.resets, frameByFrame.resets);
        ASSERT_EQ (runs.left.size(), frameByFrame.left.size());
        for (size_t i = 0; i < runs.left.size(); ++i)
        {
            ASSERT_EQ (runs.left[i], frameByFrame.left[i]) << "frame " << i;
            ASSERT_EQ (runs.right[i], frameByFrame.right[i]) << "frame " << i;
        }
    }
}

namespace
{
/** How a voice of the block test plays its take. */
struct BlockCase
{
    const char* what;
    int channels;
    bool loop;
    double start;         // the first position: its fraction is the fraction of every frame at a step of 1
    int pitchShift;       // 0: one take frame a frame
    bool release;         // released after the first run, so its level reaches 0
    int attackOffset;
    float sustainLevel = -6.0f;   // dB; at 0 the decay rests at the attack's peak
    float decayTime = 0.5f;       // seconds; a short one comes to rest within a few runs
};

/** A take of deterministic noise, held in memory at the engine rate. */
std::unique_ptr<KVSample> noiseTake (int frames, int channels, bool loop, int attackOffset)
{
    auto s = std::make_unique<KVSample>();
    std::vector<float> noise ((size_t) frames * (size_t) channels);
    uint32_t x = 12345u;
    for (auto& v : noise)
    {
        x = x * 1664525u + 1013904223u;
        v = (float) (x >> 8) / 16777216.0f - 0.5f;
    }
    s->headBuffer = std::move (noise);
    s->isStreamed = false;
    s->reader.channels = channels;
    s->reader.numFrames = (uint64_t) frames;
    s->reader.sampleRate = 44100.0f;
    s->info.gain = 0.8f;
    s->info.useLoop = loop ? 1 : 0;
    s->info.groupId = 80;
    s->info.attackOffset = attackOffset;
    s->isLoaded = true;
    return s;
}

/** What a voice's frame steps leave behind. */
void expectSameState (const KVVoice& a, const KVVoice& b)
{
    EXPECT_EQ (a.active, b.active);
    EXPECT_EQ (a.position, b.position);
    EXPECT_EQ (a.increment, b.increment);
    EXPECT_EQ (a.level, b.level);
    EXPECT_EQ (a.stageCounter, b.stageCounter);
    EXPECT_EQ (a.envelope.holdCounter, b.envelope.holdCounter);
    EXPECT_EQ (a.attacking, b.attacking);
    EXPECT_EQ (a.releasing, b.releasing);
    EXPECT_EQ (a.config.attackGain, b.config.attackGain);
}
} // namespace

TEST (VoiceBlocks, RenderAsTheFrameFormulaDoesAndEndWhereItEnds)
{
    // A voice reading its take from memory renders runs of frames in blocks
    // (positions and envelope frame after frame, the interpolation four
    // frames at a time; a steady fraction at a step of one frame). Against
    // the same voice stepped frame by frame through the interpolation
    // formula: the same samples, the same number of frames and the same
    // state after every run, to the bit.
    const BlockCase cases[] = {
        { "mono, steady, fraction 0, to the take's end", 1, false, 100.0, 0, false, 0 },
        { "mono, steady, fraction 0.25, to the take's end", 1, false, 100.25, 0, false, 0 },
        { "mono, looped, fraction near 1, to the held frames' end", 1, true, 100.9999999, 0, false, 0 },
        { "stereo, steady, fraction 0, to the take's end", 2, false, 1.0, 0, false, 0 },
        { "stereo, looped, fraction 0.25", 2, true, 100.25, 0, false, 0 },
        { "stereo, steady, fraction near 1", 2, false, 3.9999999, 0, false, 0 },
        { "mono, steady, released to level 0", 1, true, 100.25, 0, true, 0 },
        { "mono, a fifth up, released to level 0", 1, false, 100.25, 7, true, 0 },
        { "stereo, a third down, released to level 0", 2, true, 100.25, -4, true, 0 },
        { "mono, a fourth up, to the take's end", 1, false, 1.0, 5, false, 0 },
        { "stereo, steady, gliding from the attack gain", 2, false, 100.25, 0, false, 700 },
        { "mono, a tone up, gliding from the attack gain", 1, true, 100.25, 2, false, 700 },
        // Past 2048 the fraction loses its last bit; this one lies on a
        // rounding boundary of a float, so its float changes there too.
        { "mono, steady across 2048, where the fraction changes", 1, false, 2047.2999999970195, 0, false, 0 },
        // Where the level no longer moves: held at the sustain level from the
        // attack's end, or a decay that comes to rest short of it inside a block.
        { "mono, looped, held at its sustain level", 1, true, 100.25, 0, false, 0, 0.0f },
        { "stereo, a tone up, held at its sustain level, released to level 0", 2, true, 100.25, 2, true, 0, 0.0f },
        { "stereo, looped, a decay that comes to rest", 2, true, 100.25, 0, false, 0, -6.0f, 0.001f },
        { "mono, a fifth down, a decay that comes to rest, gliding", 1, true, 100.25, -7, false, 700, -20.0f, 0.003f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KVUtility::initTables();
        KVInstrument instrument (1, false, 1024, 8, nullptr, nullptr);
        instrument.initVelocityCurve();
        instrument.setSamplerate (44100.0f);
        ShapingConfigurator configurator (true, Shaping { true, KVEnvelopeConfig::linear, c.attackOffset, false });
        instrument.configurator = &configurator;

        auto take = noiseTake (6000, c.channels, c.loop, c.attackOffset);
        KVEnvelopeConfig e;
        e.curve = KVEnvelopeConfig::linear;
        e.attackTime = 0.002f;
        e.holdTime = 0.001f;
        e.decayTime = c.decayTime;
        e.sustainLevel = c.sustainLevel;
        e.releaseTime = 0.01f;
        KVVoice::VoiceConfig config;
        config.velocity = 100;
        config.pitchShift = c.pitchShift;
        config.startPosition = c.start;
        config.attackGain = 2.5f;

        KVMemoryVoice runs (&instrument, nullptr), frames (&instrument, nullptr);
        auto configRuns = config, configFrames = config;
        auto envelopeRuns = e, envelopeFrames = e;
        ASSERT_TRUE (runs.prepare (take.get(), configRuns, envelopeRuns, 0, 0));
        ASSERT_TRUE (frames.prepare (take.get(), configFrames, envelopeFrames, 0, 0));

        const int runLengths[] = { 97, 512, 64, 1, 300, 511, 4096, 4096, 4096 };
        int rendered = 0;
        for (size_t run = 0; run < std::size (runLengths) && frames.active; ++run)
        {
            const int n = runLengths[run];
            std::vector<float> left ((size_t) n, -9.0f), right ((size_t) n, -9.0f);
            const int count = runs.renderRun (left.data(), right.data(), n);

            int expected = 0;
            bool mismatch = false;
            for (; expected < n; ++expected)
            {
                float l = 0.0f, r = 0.0f;
                if (! frames.processFrame (&l, &r))
                    break;
                if (expected < count && (l != left[(size_t) expected] || r != right[(size_t) expected]) && ! mismatch)
                {
                    ADD_FAILURE() << "frame " << rendered + expected << ": " << left[(size_t) expected] << ", "
                                  << right[(size_t) expected] << " against " << l << ", " << r;
                    mismatch = true;
                }
            }
            ASSERT_EQ (count, expected) << "run " << run;
            expectSameState (runs, frames);
            rendered += count;
            if (run == 0 && c.release)
            {
                runs.startRelease();
                frames.startRelease();
            }
        }
        if (! c.loop || c.release)
        {
            EXPECT_FALSE (frames.active) << "the note ended within the test";
        }
        EXPECT_GT (rendered, 400);
        instrument.configurator = nullptr;
    }
}

// Voices render a run of frames one voice after another between events; the
// mix must be the same, to the bit, as rendering every voice frame by frame.

#include "EngineTestSupport.h"

#include "engine/KVControlModule.h"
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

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

/** Shapes each voice on its own (a level that depends on the voice's
    position) and says whether voices may render alone. */
class ShapingConfigurator final : public KVConfigurator
{
public:
    explicit ShapingConfigurator (bool alone) : rendersAlone (alone) {}

    void configVoiceSamples1 (float& left, float& right, KVSample*, KVVoice* voice) const override
    {
        const float shape = 0.5f + 0.25f * (float) std::fmod (voice->position, 7.0);
        left *= shape;
        right *= 1.0f - 0.5f * shape;
    }
    bool voiceRendersAlone (const KVVoice&) const override { return rendersAlone; }

    void configuratorInitOrReset() override {}
    void configInstSamples1 (float&, float&) const override {}
    void configInstAmp (float**, int, int, SwitchableAmpProcessor*) override {}
    void configInstFX1 (float**, int, int, KVFxModuleV1*) const override {}
    void configVoicePreparation (KVVoice::VoiceConfig&, KVSample*, KVEnvelopeConfig&, KVCtrlExt&, KVVoice*, int) const override {}
    void configLiveVoiceEnvelope (KVVoice*, KVEnvelopeConfig::EnvType, float, int, int) override {}
    void configSoundMode (std::vector<std::vector<std::vector<float>>>&, int, KVFxModuleV1*, int) override {}
    void onVoiceReset (KVVoice*) override { ++resets; }
    void onVoiceStartRelease (KVVoice*) override {}
    void processBend (float&, float&, int) override {}
    bool loadSampleHelper1 (std::string) override { return true; }

    bool rendersAlone;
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
Mix render (bool diskStreaming, bool alone, int blockSize, int frames)
{
    FakeHost host (true);
    TestInstrument inst (diskStreaming, bufferFrames, 8, &host, 48000.0f);
    inst->dbName = database;
    inst->audioModule.sizeCyclePositions();   // every render picks the same takes
    NoteControlModule control (inst.instrument.get());
    ShapingConfigurator configurator (alone);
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

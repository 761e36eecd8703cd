/*
 * Checks how the configurator of a real processor shapes notes and sound: start offsets and
 * envelopes, attack gain, the limit on releasing voices, live hold-pedal changes, attack offset
 * files, the microphone mix and doubling. A rig owns the processor and a hand-filled take, so the
 * tests can call the configurator directly and compare its results with numbers worked out from
 * the parameters. Tests that declare themselves the audio thread do so before they build the rig,
 * so their parameter changes apply at once. Where smoothing or a fade is involved, several slices
 * are fed through before anything is measured.
 */
#include "EngineTestSupport.h"

#include "engine/KVMemoryVoice.h"
#include "engine/KVSample.h"
#include "fx/KVFxModuleV1.h"
#include "support/ProcessorFixture.h"

#include "params/KVParameterList.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>

using namespace enginetest;
using samplepool_test::FixtureDB;

namespace
{
/** The configurator of a processor, with a take of a given group to prepare notes for. */
struct ConfiguratorRig
{
    // The take is one second of mono at full level, held whole in the head buffer and marked as
    // not streamed, so no sample file has to stand behind it.
    explicit ConfiguratorRig (double hostRate = 44100.0)
    {
        fixture.prepare (hostRate);
        take.info.groupId = 80;
        take.reader.numFrames = 44100;
        take.reader.channels = 1;
        take.reader.sampleRate = 44100.0f;
        take.headBuffer.assign (44100, 1.0f);
        take.isStreamed = false;
    }

    KVConfigurator& configurator() { return *fixture.processor->getInstrument().configurator; }
    KNGParameterList& params() { return fixture.processor->getParameterList(); }
    KVFxModuleV1& rack() { return fixture.processor->getFxModule(); }

    // Take and note get the same group, because the group decides what is prepared. The results
    // come back through config and envelope, which callers pass in fresh for each note.
    void prepareNote (int groupId, KVVoice::VoiceConfig& config, KVEnvelopeConfig& envelope, bool strummed = false)
    {
        take.info.groupId = groupId;
        KVCtrlExt note;
        note.groupId = groupId;
        note.strummed = strummed;
        configurator().configVoicePreparation (config, &take, envelope, note, nullptr, 0);
    }

    ProcessorFixture fixture;
    KVSample take;
};
} // namespace

TEST (Configurator, StartOffsetsAndEnvelopesByGroup)
{
    // The test drives the audio thread itself: parameter changes apply here.
    const KVParameterList::AudioThreadScope audioThread;
    ConfiguratorRig rig;
    rig.params().setParameter (321, 35.0f);    // M-Start Time, ms
    rig.params().setParameter (322, 10.0f);    // M-Attack Time, ms
    rig.params().setParameter (323, 800.0f);   // M-Decay Time, ms
    rig.params().setParameter (324, -12.0f);   // M-Sustain DB
    rig.params().setParameter (325, 300.0f);   // M-Release Time, ms
    // Read back instead of repeated, so the expectations follow whatever value the parameter list
    // stored. Times turn from milliseconds into seconds here, while the sustain stays in dB.
    const float a = rig.params().getParameter (322) / 1000.0f, d = rig.params().getParameter (323) / 1000.0f;
    const float s = rig.params().getParameter (324), r = rig.params().getParameter (325) / 1000.0f;

    // Starts are frames at 44100 Hz: 40 ms is 1764, and 35 ms is 1543.5, expected as 1544. An
    // attack of 0.005 s marks the groups that do not follow the 10 ms attack parameter.
    const struct { int group; double start; float attack, decay, sustain, release; } cases[] = {
        { 5, 1764.0, 0.005f, d, s, r },          // 40 ms whatever the start time says
        { 20, 0.0, 0.005f, 0.5f, 0.0f, 10.0f },  // release noises: 10 s release, start at 0
        { 30, 0.0, 0.005f, d, s, r },
        { 0, 1544.0, a, d, s, r },               // start time 35 ms
        { 80, 1544.0, a, d, s, r },
        { 76, 1544.0, 0.005f, 0.5f, 0.0f, 10.0f },
    };
    for (const auto& c : cases)
    {
        KVVoice::VoiceConfig config;
        KVEnvelopeConfig envelope;
        rig.prepareNote (c.group, config, envelope);
        EXPECT_EQ (config.startPosition, c.start) << "group " << c.group;
        EXPECT_FLOAT_EQ (envelope.attackTime, c.attack) << "group " << c.group;
        EXPECT_FLOAT_EQ (envelope.decayTime, c.decay) << "group " << c.group;
        EXPECT_FLOAT_EQ (envelope.sustainLevel, c.sustain) << "group " << c.group;
        EXPECT_FLOAT_EQ (envelope.releaseTime, c.release) << "group " << c.group;
        EXPECT_FLOAT_EQ (envelope.shortReleaseTime, 0.05f);
        EXPECT_FALSE (envelope.holdPedal);
    }

    // The hold pedal holds notes, but not noises.
    rig.params().setParameter (307, 1.0f);
    // Group 0 has the same start and envelope times as group 80 in the table above, yet the pedal
    // does not hold it, so holding cannot be derived from those times.
    for (const auto& [group, held] : { std::pair { 80, true }, { 5, true }, { 0, false }, { 20, false }, { 48, false } })
    {
        KVVoice::VoiceConfig config;
        KVEnvelopeConfig envelope;
        rig.prepareNote (group, config, envelope);
        EXPECT_EQ (envelope.holdPedal, held) << "group " << group;
    }
}

TEST (Configurator, PickAttackGlidesToTheRatioAfterItsOffset)
{
    ConfiguratorRig rig;
    rig.params().setParameter (5, 2.0f);   // M-Pick A Ratio
    rig.params().setParameter (6, 0.0f);   // M-Pick A Hum

    KVInstrument& instrument = rig.fixture.processor->getInstrument();
    KVMemoryVoice voice (&instrument, nullptr);
    KVVoice::VoiceConfig config;
    KVEnvelopeConfig envelope;
    rig.prepareNote (50, config, envelope);
    EXPECT_FLOAT_EQ (config.attackGain, 1.0f) << "ratio 2 over x = 2";
    // No note is started, so the prepared config is given to the voice by hand before the sample
    // calls below receive that voice.
    voice.config = config;

    rig.take.info.attackOffset = 1000;
    // With an input of 1 the left output is the gain itself. The right input starts at 0 and must
    // come back equal to the left, so the call has to fill the right side from the mono take.
    auto gainAt = [&] (double position)
    {
        voice.position = position;
        float l = 1.0f, r = 0.0f;
        rig.configurator().configVoiceSamples1 (l, r, &rig.take, &voice);
        EXPECT_EQ (l, r);
        return l;
    };
    EXPECT_FLOAT_EQ (gainAt (500.0), 1.0f) << "before the offset the attack plays at full level";
    float g = 0.0f;
    // Steps through positions 1000 to 1999 one frame at a time, as playback would. Only the last
    // gain is compared, so the test fixes where the glide arrives and not its curve.
    for (int i = 0; i < 1000; ++i)
        g = gainAt (1000.0 + i);
    EXPECT_NEAR (g, 0.5f, 1e-3f) << "then glides to 1 / ratio";

    rig.take.info.attackOffset = 0;
    // With an offset of 0 a single call must give the full 1 / 2. This comparison is much tighter
    // than the 0.001 allowed above, so a glide still on its way would fail it.
    EXPECT_FLOAT_EQ (gainAt (10.0), 0.5f);

    // A ratio of 0 from a hand-edited state does not divide by zero.
    rig.params().setParameter (5, 0.0f);
    EXPECT_TRUE (std::isfinite (gainAt (10.0)));
}

TEST (Configurator, TheFiftyFirstReleaseCutsTheOldest)
{
    ConfiguratorRig rig;
    KVInstrument& instrument = rig.fixture.processor->getInstrument();
    std::vector<std::unique_ptr<KVMemoryVoice>> voices;
    for (int i = 0; i < 52; ++i)
    {
        voices.push_back (std::make_unique<KVMemoryVoice> (&instrument, nullptr));
        auto& v = *voices.back();
        // The state of a sounding voice is set by hand, as these voices play no sample. The two
        // release lengths differ, 44100 against 2205 frames, so that a cut shows in releaseFrames.
        v.active = true;
        v.level = 0.8f;
        v.envelope.releaseFrames = 44100;
        v.envelope.shortReleaseFrames = 2205;
    }
    voices[0]->config.releasable = false;

    auto& configurator = rig.configurator();
    for (int i = 0; i < 50; ++i)
        configurator.onVoiceStartRelease (voices[(size_t) i].get());
    EXPECT_FALSE (voices[0]->releasing);

    // The oldest is not releasable: it is skipped and nothing else is cut.
    configurator.onVoiceStartRelease (voices[50].get());
    EXPECT_FALSE (voices[0]->releasing);
    EXPECT_FALSE (voices[1]->releasing);

    // Once it is gone the next oldest is cut to its short release.
    configurator.onVoiceReset (voices[0].get());
    // The reset took the releasing voices from 51 down to 50; this start makes them 51 again, now
    // with voice 1 as the oldest.
    configurator.onVoiceStartRelease (voices[51].get());
    EXPECT_TRUE (voices[1]->releasing);
    EXPECT_TRUE (voices[1]->quickRelease);
    EXPECT_EQ (voices[1]->envelope.releaseFrames, 2205u);
    EXPECT_FALSE (voices[2]->releasing);

    // The configurator was handed plain pointers and outlives the voices, which are declared after
    // the rig and so destroyed first. Resetting each voice takes it out before its memory goes;
    // voice 0 is reset a second time, which must do no harm.
    for (auto& v : voices)
        configurator.onVoiceReset (v.get());
}

TEST (Configurator, HoldPedalChangesReachSoundingVoicesOnTheAudioThread)
{
    // The test drives the audio thread itself: parameter changes apply here.
    const KVParameterList::AudioThreadScope audioThread;
    // The note is played from the generated library and not from the rig's take, so the library is
    // made before the processor.
    generatedLibrary();
    ConfiguratorRig rig;
    auto& instrument = rig.fixture.processor->getInstrument();
    auto msg = noteMessage (KVCtrlMsg::NoteOn, 81, 60);
    instrument.audioModule.configVoices (msg);
    ASSERT_EQ (instrument.audioModule.getActiveVoices().size(), 1u);
    auto* voice = instrument.audioModule.getActiveVoices()[0];
    // Kept for two comparisons: the release must stay at this value until a block is processed,
    // and must return to it when the pedal is lifted.
    const auto ownRelease = voice->envelope.releaseFrames;

    rig.params().setParameter (307, 1.0f);
    rig.configurator().configLiveVoiceEnvelope (voice, KVEnvelopeConfig::releaseStage, 0.0f, 0, 0);
    EXPECT_EQ (voice->envelope.releaseFrames, ownRelease) << "not from the calling thread";
    rig.fixture.process (512);
    // A held voice gets a release of 90 s, which is 3969000 frames at 44100 Hz.
    EXPECT_EQ (voice->envelope.releaseFrames, (uint64_t) (90.0 * 44100.0));

    rig.params().setParameter (307, 0.0f);
    // The arguments are the same as for pedal down; only parameter 307 differs, so the direction
    // of the change comes from the parameter.
    rig.configurator().configLiveVoiceEnvelope (voice, KVEnvelopeConfig::releaseStage, 0.0f, 0, 0);
    rig.fixture.process (512);
    EXPECT_EQ (voice->envelope.releaseFrames, ownRelease);
}

TEST (Configurator, AttackOffsetFile)
{
    ConfiguratorRig rig;
    const std::string name = "AtkDB";
    FixtureDB db (name);
    db.addGroup (80, "G");
    db.addCycle (1, 80, 60, 0);
    db.addCycle (2, 80, 62, 0);
    db.addSample ("G", 1, 1, db.addRecord (500), 60, 0);
    db.addSample ("G", 2, 1, db.addRecord (500), 62, 0);
    db.write();
    // An answer of 0 means the database was added. It must be in the pool first, since the offsets
    // are written into the pool's samples and read back from there.
    ASSERT_EQ (KVSamplePool::getInstance()->addDB (db.configFile().getFullPathName().toStdString(), name, 1024, nullptr), 0);
    auto* pool = KVSamplePool::getInstance();
    auto offsetOf = [&] (int note) { return pool->getSample (name, "G", note, 0, 0)->info.attackOffset; };
    const auto file = db.folder.getChildFile ("attack-" + juce::String (name) + ".dat");

    file.deleteFile();
    EXPECT_TRUE (rig.configurator().loadSampleHelper1 (name)) << "no file is normal";

    // A line holds a sample key, a bar and the offset; group and note are the key's first two
    // parts. The mixed line ends check that a carriage return does not spoil the number.
    file.replaceWithText ("G-60-1-1|1200\r\nG-62-1-1|300\n");
    EXPECT_TRUE (rig.configurator().loadSampleHelper1 (name));
    EXPECT_EQ (offsetOf (60), 1200);
    EXPECT_EQ (offsetOf (62), 300);

    // A failed load keeps what it had already set: note 60 goes from 1200 to 50, while note 62
    // still has the 300 of the load before.
    file.replaceWithText ("G-60-1-1|50\nG-62-1|7\nG-62-1-1|9\n");
    EXPECT_FALSE (rig.configurator().loadSampleHelper1 (name)) << "three parts end the reading";
    EXPECT_EQ (offsetOf (60), 50);
    EXPECT_EQ (offsetOf (62), 300) << "lines after the bad one are not read";

    file.replaceWithText ("G-64-1-1|5\n");
    EXPECT_FALSE (rig.configurator().loadSampleHelper1 (name)) << "no such sample";

    // The pool is one instance for the whole process, so the database is taken out again for the
    // tests that follow.
    pool->removeDB (name);
}

TEST (Configurator, WithTheSecondMicrophoneSilentBothSidesAreTheFirst)
{
    // The test drives the audio thread itself: parameter changes apply here.
    const KVParameterList::AudioThreadScope audioThread;
    ConfiguratorRig rig;
    rig.params().setParameter (9, 0.0f);     // doubling off
    rig.params().setParameter (299, 0.0f);   // stereo from two microphones
    rig.params().setParameter (0, 0.6f);     // Mic 1
    rig.params().setParameter (1, 0.0f);     // Mic 2
    auto& configurator = rig.configurator();

    // Indexed by layer, then channel, then frame: one layer with two channels of 512 frames.
    std::vector<std::vector<std::vector<float>>> layers (1, std::vector<std::vector<float>> (2, std::vector<float> (512)));
    // The sound mode works in place, so the input is written anew for every slice. Twenty slices
    // are 10240 frames, about 0.23 s, in which the volumes settle; the last output stays in layers
    // for the checks.
    for (int slice = 0; slice < 20; ++slice)
    {
        for (int c = 0; c < 2; ++c)
            std::fill (layers[0][(size_t) c].begin(), layers[0][(size_t) c].end(), 0.5f);
        configurator.configSoundMode (layers, 512, &rig.rack(), 0);
    }
    for (int f = 0; f < 512; ++f)
    {
        ASSERT_EQ (layers[0][0][(size_t) f], layers[0][1][(size_t) f]) << "no second microphone: both sides alike";
        ASSERT_NEAR (layers[0][0][(size_t) f], 0.5f * 0.6f, 1e-3f);
    }
}

// Doubling: the right channel leaves the rack's doubling line as late as the
// doubling width says (milliseconds, counted at the engine's rate: 96 kHz
// hosts run the engine at 48 kHz); the left passes as it came.
TEST (Configurator, DoublingDelaysTheRightChannelByTheWidth)
{
    const KVParameterList::AudioThreadScope audioThread;
    struct Case { double hostRate; float width; long frames; };
    // Frames are width times engine rate: 15 ms at 44100 Hz is 661.5, listed as 661, and the
    // tolerance of one frame takes either rounding. The 96 kHz host gives 15 ms at 48 kHz, which
    // is 720.
    const Case cases[] = { { 44100.0, 15.0f, 661 }, { 44100.0, 50.0f, 2205 }, { 44100.0, 30.0f, 1323 },
                           { 48000.0, 10.0f, 480 }, { 96000.0, 15.0f, 720 } };
    for (const auto& c : cases)
    {
        ConfiguratorRig rig (c.hostRate);
        rig.params().setParameter (60, 0.0f);   // the rack off: only the line acts once the reverb's fade ended
        rig.params().setParameter (8, c.width);
        std::vector<float> left (4096), right (4096);
        float* channels[2] = { left.data(), right.data() };
        // Three seconds: long enough for the reverb's fade, however late a
        // busy machine's build worker hands it its response.
        for (int slice = 0; slice < 32; ++slice)
        {
            std::fill (left.begin(), left.end(), 0.0f);
            std::fill (right.begin(), right.end(), 0.0f);
            rig.configurator().configInstFX1 (channels, 2, 4096, &rig.rack());
        }
        // Doubling goes on only after the fade has run out, so the impulse below meets nothing but
        // the delay line. The longest delay, 2205 frames, still falls inside the one slice of
        // 4096.
        rig.params().setParameter (9, 1.0f);
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        left[0] = right[0] = 1.0f;
        rig.configurator().configInstFX1 (channels, 2, 4096, &rig.rack());
        const auto delayed = std::max_element (right.begin(), right.end()) - right.begin();
        EXPECT_NEAR ((double) delayed, (double) c.frames, 1.0) << c.hostRate << " Hz, width " << c.width;
        // Exact equality: the impulse must arrive whole in one frame. A line that interpolated
        // between two frames, or changed the level, would fail here.
        EXPECT_EQ (right[(size_t) delayed], 1.0f);
        EXPECT_EQ (left[0], 1.0f);
    }
}

// Stereo from two microphones: the second is the right channel high-passed at
// 300 Hz, lifted 6 dB above 4 kHz and 2 ms late, at half the two volumes'
// product; it is added to the right side and taken from the left.
TEST (Configurator, TheSecondMicrophoneIsHighPassedBrightenedAndTwoMillisecondsLate)
{
    const KVParameterList::AudioThreadScope audioThread;
    ConfiguratorRig rig;
    rig.params().setParameter (9, 0.0f);
    rig.params().setParameter (299, 0.0f);
    rig.params().setParameter (0, 1.0f);
    rig.params().setParameter (1, 1.0f);
    std::vector<std::vector<std::vector<float>>> layers (1, std::vector<std::vector<float>> (2, std::vector<float> (512)));
    // Both channels get the same impulse, so whatever differs between the sides afterwards comes
    // from the second microphone.
    auto slice = [&] (bool impulse)
    {
        for (auto& channel : layers[0])
            std::fill (channel.begin(), channel.end(), 0.0f);
        if (impulse)
            layers[0][0][0] = layers[0][1][0] = 1.0f;
        rig.configurator().configSoundMode (layers, 512, &rig.rack(), 0);
    };
    for (int i = 0; i < 40; ++i)
        slice (false);   // the volumes' smoothing settles
    std::vector<double> side;
    for (int i = 0; i < 16; ++i)
    {
        slice (i == 0);
        // With direct sound d and second microphone m, the right side is d + m and the left d - m.
        // Half their difference is m alone, and the direct sound cancels.
        for (int f = 0; f < 512; ++f)
            side.push_back (0.5 * (layers[0][1][(size_t) f] - layers[0][0][(size_t) f]));
    }
    const auto first = std::find_if (side.begin(), side.end(), [] (double x) { return std::abs (x) > 1.0e-4; }) - side.begin();
    // 2 ms are 88.2 frames, so the first sample above the threshold is expected at 88.
    EXPECT_EQ (first, 88) << "2 ms at 44.1 kHz";
    // The level at one frequency, from a single Fourier sum over the 8192 recorded frames. The
    // input was a unit impulse, so this is the gain of the path, and the delay does not affect the
    // magnitude.
    auto gainDb = [&] (double hz)
    {
        std::complex<double> sum;
        for (size_t n = 0; n < side.size(); ++n)
            sum += side[n] * std::polar (1.0, -2.0 * M_PI * hz * (double) n / 44100.0);
        return 20.0 * std::log10 (std::abs (sum));
    };
    // 1 kHz lies between the high-pass and the shelf, so it shows the plain mixing level: half of
    // 1 times 1, about -6 dB. The two checks below are relative to it.
    const double mid = gainDb (1000.0);
    EXPECT_NEAR (mid, 20.0 * std::log10 (0.5), 1.0);
    EXPECT_NEAR (gainDb (10000.0) - mid, 6.0, 1.0) << "the shelf";
    // 50 Hz is about 2.6 octaves below 300 Hz. A slope of 12 dB per octave loses about 31 dB there
    // and one of 6 dB only about 16, so the limit rules out the gentler filter.
    EXPECT_LT (gainDb (50.0) - mid, -25.0) << "the high-pass";
}

/*
 * Measures the pitch of rendered notes and compares it with the frequency the generated library
 * was written for. The LibraryPitch tests load two databases once per suite and render directly
 * through a TestInstrument at several engine rates, with shifts and with master tuning. The last
 * test goes through the whole processor instead, at eight host rates. All of them skip the start
 * of the note before measuring and accept an error of 3 cents.
 */
#include "EngineTestSupport.h"

#include "support/ProcessorFixture.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace
{
constexpr int libraryBufSize = 4096;

struct PitchCase
{
    int groupId;
    int note;
};

// Sustained notes of three strings (groups 84, 81, 79 are strings 1, 4, 6
// of the selected database) and a hammer-on of the common database.
const PitchCase pitchCases[] = { { 84, 40 }, { 84, 47 }, { 81, 57 }, { 81, 66 }, { 79, 64 }, { 79, 81 }, { 6, 45 } };

double expectedHz (int note) { return KVLibraryWriter::noteFrequency (note); }

double measuredCents (const std::vector<float>& out, double rate, int note)
{
    const int from = (int) (0.15 * rate);
    const int length = (int) (0.3 * rate);
    const double hz = measureFrequency (out.data() + from, length, rate, expectedHz (note));
    return cents (hz, expectedHz (note));
}

class LibraryPitch : public ::testing::Test
{
protected:
    // Runs once for the suite, since the sample pool is shared by its tests. The library is
    // generated before its databases are added; addDB returns 0 on success.
    static void SetUpTestSuite()
    {
        generatedLibrary();
        for (const char* name : { "KGRTFg", "KGRTCm" })
            ASSERT_EQ (KVSamplePool::getInstance()->addDB (name, libraryBufSize), 0) << name;
    }
    // Takes out the same two databases, so suites that run later do not find them in the shared
    // pool.
    static void TearDownTestSuite()
    {
        for (const char* name : { "KGRTFg", "KGRTCm" })
            KVSamplePool::getInstance()->removeDB (name);
    }
};
} // namespace

TEST_F (LibraryPitch, NotesSoundAtTheirPitchAtEveryEngineRate)
{
    FakeHost offline (true);
    for (float rate : { 44100.0f, 48000.0f, 32000.0f, 96000.0f })
        for (const auto& c : pitchCases)
        {
            // A new instrument for each rate and note, so no earlier voice sounds into the
            // measurement and exactly one is active.
            TestInstrument inst (true, libraryBufSize, 8, &offline, rate);
            inst->dbName = "KGRTFg";
            inst.play (noteMessage (KVCtrlMsg::NoteOn, c.groupId, c.note));
            ASSERT_EQ (inst->audioModule.getActiveVoices().size(), 1u) << "group " << c.groupId << " note " << c.note;
            const auto out = inst.render ((int) (0.5 * rate), 512);
            EXPECT_NEAR (measuredCents (out, rate, c.note), 0.0, 3.0)
                << "rate " << rate << " group " << c.groupId << " note " << c.note;
        }
}

TEST_F (LibraryPitch, PitchShiftAndMasterTuneMoveTheNote)
{
    FakeHost offline (true);
    // A shift step is 100 cents. Tuning to 445 instead of 440 gives 1200 * log2(445 / 440), about
    // 19.6 cents, and 430 gives about -39.8; the table rounds both, well within the tolerance.
    const struct { int shift; int masterTune; double expectedCents; } cases[] = {
        { 2, 440, 200.0 }, { -5, 440, -500.0 }, { 0, 445, 20.0 }, { 0, 430, -40.0 }
    };
    for (const auto& c : cases)
    {
        TestInstrument inst (true, libraryBufSize, 8, &offline);
        inst->dbName = "KGRTFg";
        inst->masterTune = c.masterTune;
        inst.play (noteMessage (KVCtrlMsg::NoteOn, 81, 60, 100, c.shift));
        const auto out = inst.render (22050, 512);
        // The estimate handed over is the moved pitch, so the measurement starts near the right
        // frequency. The result is then compared with the unmoved note.
        const double hz = measureFrequency (out.data() + 6615, 13230, 44100.0, expectedHz (60) * std::pow (2.0, c.expectedCents / 1200.0));
        EXPECT_NEAR (cents (hz, expectedHz (60)), c.expectedCents, 3.0) << "shift " << c.shift << " tune " << c.masterTune;
    }
}

TEST (ProcessorNotes, NotesSoundAtTheirPitchAtEveryHostRate)
{
    generatedLibrary();
    ProcessorFixture fixture;
    auto& processor = *fixture.processor;
    ASSERT_EQ (processor.getLoadingStatus(), "Success");
    processor.setNonRealtime (true);
    processor.getParameterList().doSetParameter (60, 0.0f);   // the effects rack's reverb would smear the pitch
    // The engine's pitch is measured: the amplifier rack (on by default)
    // would add its own harmonics to the waveform.
    processor.getParameterList().setParameter (205, 0.0f);

    for (double hostRate : { 32000.0, 44100.0, 48000.0, 64000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        fixture.prepare (hostRate, 512);
        // Three of the cases, notes 40, 66 and 81, cover low, middle and high.
        for (const auto& c : { pitchCases[0], pitchCases[3], pitchCases[5] })
        {
            auto& instrument = processor.getInstrument();
            // The processor is reused for all notes, so the previous one has to be silenced first.
            instrument.audioModule.resetAllVoices();
            auto msg = noteMessage (KVCtrlMsg::NoteOn, c.groupId, c.note);
            instrument.audioModule.configVoices (msg);
            ASSERT_FALSE (instrument.audioModule.getActiveVoices().empty());

            std::vector<float> out;
            const int frames = (int) (0.5 * hostRate);
            // Renders whole blocks until half a second is there: at 32000 Hz, 16000 frames take 32
            // blocks, or 16384 frames.
            while ((int) out.size() < frames)
            {
                juce::AudioBuffer<float> buffer (2, 512);
                juce::MidiBuffer midi;
                buffer.clear();
                processor.processBlock (buffer, midi);
                // Only the left channel is kept for the measurement.
                out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
            }
            EXPECT_NEAR (measuredCents (out, hostRate, c.note), 0.0, 3.0)
                << "host " << hostRate << " group " << c.groupId << " note " << c.note;
        }
    }
}

#include "SamplePoolFixture.h"

#include "KVLibraryWriter.h"
#include "KVStringModel.h"
#include "engine/KVDBConfigReader.h"
#include "engine/KVDBFile.h"
#include "engine/KVPackedWavFile.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace samplepool_test;

namespace
{
constexpr double pi = 3.14159265358979323846;

/** The period of a take by autocorrelation around the expected one, with a parabolic peak. */
double measureFrequency (const float* samples, size_t count, double expectedHz)
{
    const double expectedLag = KVStringModel::sampleRate / expectedHz;
    const auto minLag = static_cast<int> (expectedLag * 0.75);
    const auto maxLag = static_cast<int> (expectedLag * 1.3) + 2;
    const auto window = static_cast<int> (count) - maxLag - 1;
    auto correlation = [&] (int lag)
    {
        double sum = 0.0, a = 0.0, b = 0.0;
        for (int i = 0; i < window; ++i)
        {
            sum += samples[i] * samples[i + lag];
            a += samples[i] * samples[i];
            b += samples[i + lag] * samples[i + lag];
        }
        return sum / std::sqrt (a * b + 1e-30);
    };
    int best = minLag;
    double bestValue = -2.0;
    for (int lag = minLag; lag <= maxLag; ++lag)
        if (const double c = correlation (lag); c > bestValue)
        {
            bestValue = c;
            best = lag;
        }
    const double left = correlation (best - 1), right = correlation (best + 1);
    const double shift = 0.5 * (left - right) / (left - 2.0 * bestValue + right);
    return KVStringModel::sampleRate / (best + shift);
}

double level (const std::vector<float>& x, double hz, size_t from, size_t length)
{
    double re = 0.0, im = 0.0;
    for (size_t i = from; i < from + length; ++i)
    {
        const double phase = 2.0 * pi * hz * static_cast<double> (i) / KVStringModel::sampleRate;
        re += x[i] * std::cos (phase);
        im += x[i] * std::sin (phase);
    }
    return std::sqrt (re * re + im * im) / static_cast<double> (length);
}

/** The first frame of a take's head that sounds: its lead-in ends there. */
size_t onsetOf (const KVSample& take)
{
    float peak = 0.0f;
    for (auto v : take.headBuffer)
        peak = std::max (peak, std::abs (v));
    for (size_t i = 0; i < take.headBuffer.size(); ++i)
        if (std::abs (take.headBuffer[i]) > 0.01f * peak)
            return i;
    return take.headBuffer.size();
}

/** Every frame of a take, read from its packed file. */
std::vector<float> wholeTake (KVSample& take)
{
    take.openFileIfNeeded();
    std::vector<float> frames ((size_t) take.reader.numFrames, 0.0f);
    take.reader.readFrames (frames.data(), 0, (int) frames.size(), 0, 0, 0, false);
    take.closeFileIfNeeded();
    return frames;
}

int takeIndexOf (const KVSample* s) { return s == nullptr ? -1 : s->info.cycleIndex; }

double cents (double measured, double expected) { return 1200.0 * std::log2 (measured / expected); }

class GeneratedLibrary : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        juce::String error;
        ASSERT_TRUE (KVLibraryWriter::write (instrumentFolder(), instrumentFolder().getChildFile ("Tune"), error)) << error;
        for (const auto& name : KVLibraryWriter::getDatabaseNames())
            ASSERT_EQ (KVSamplePool::getInstance()->addDB (name, 8192), 0) << name;
    }

    static void TearDownTestSuite()
    {
        for (const auto& name : KVLibraryWriter::getDatabaseNames())
            KVSamplePool::getInstance()->removeDB (name);
    }
};
} // namespace

TEST (StringModel, APluckHasItsPitchOvertonesAndDecay)
{
    for (double note : { 40.0, 52.0, 64.0, 76.0, 86.0 })
    {
        KVStringModel::Pluck p;
        p.frequency = KVLibraryWriter::noteFrequency (note);
        p.seconds = 0.5;
        auto tone = KVStringModel::render (p);
        ASSERT_EQ (tone.size(), 22050u);

        const double f = measureFrequency (tone.data() + 1000, 8000, p.frequency);
        EXPECT_NEAR (cents (f, p.frequency), 0.0, 10.0) << "note " << note;

        // A string, not a sine: the second and third partials are there.
        const double fundamental = level (tone, p.frequency, 1000, 8820);
        EXPECT_GT (level (tone, 2.0 * p.frequency, 1000, 8820) + level (tone, 3.0 * p.frequency, 1000, 8820),
                   0.05 * fundamental) << "note " << note;

        // And it dies away.
        double early = 0.0, late = 0.0;
        for (size_t i = 0; i < 4410; ++i)
        {
            early += tone[1000 + i] * tone[1000 + i];
            late += tone[17000 + i] * tone[17000 + i];
        }
        EXPECT_LT (late, early) << "note " << note;
    }

    KVStringModel::Pluck p;
    EXPECT_EQ (KVStringModel::render (p), KVStringModel::render (p)) << "deterministic";
    auto other = p;
    other.seed = 2;
    EXPECT_NE (KVStringModel::render (p), KVStringModel::render (other));
}

TEST (StringModel, AGlideEndsOnItsPitch)
{
    KVStringModel::Pluck p;
    p.frequency = KVLibraryWriter::noteFrequency (57);
    p.glideSemitones = -2.0;
    p.glideSeconds = 0.05;
    p.seconds = 0.3;
    const auto tone = KVStringModel::render (p);
    EXPECT_NEAR (cents (measureFrequency (tone.data() + 4410, 6000, p.frequency), p.frequency), 0.0, 15.0);
    EXPECT_NEAR (cents (measureFrequency (tone.data() + 50, 600, p.frequency * 0.89), p.frequency * 0.8909), 0.0, 60.0);
}

TEST (LibraryWriter, OutputIsTheSameOnEveryRun)
{
    const auto a = TestFolders::getRoot().getChildFile ("run-a");
    const auto b = TestFolders::getRoot().getChildFile ("run-b");
    juce::String error;
    ASSERT_TRUE (KVLibraryWriter::writeDatabase ("KGRTPk", a, a, error)) << error;
    ASSERT_TRUE (KVLibraryWriter::writeDatabase ("KGRTPk", b, b, error)) << error;
    const auto files = a.findChildFiles (juce::File::findFiles, false);
    EXPECT_EQ (files.size(), 4);
    for (const auto& file : files)
        EXPECT_TRUE (file.hasIdenticalContentTo (b.getChildFile (file.getFileName()))) << file.getFileName();

    EXPECT_FALSE (KVLibraryWriter::writeDatabase ("KGRTXx", a, a, error));
    a.deleteRecursively();
    b.deleteRecursively();
}

// The library's configurations are read in one pass, into the tree the
// framework's reader builds from them.
TEST_F (GeneratedLibrary, ConfigurationsReadInOnePassAsTheFrameworkReadsThem)
{
    for (const auto& name : KVLibraryWriter::getDatabaseNames())
    {
        SCOPED_TRACE (name);
        const auto file = instrumentFolder().getChildFile (juce::String (name) + "_DBConfig.cf");
        juce::MemoryBlock decoded;
        ASSERT_TRUE (KVDBConfigReader::decode (file.loadFileAsString(), decoded));
        KVDBConfigDocument::Element plain, expected;
        ASSERT_TRUE (KVDBConfigDocument::parsePlain (decoded.getData(), decoded.getSize(), plain));

        std::unique_ptr<juce::XmlElement> document;
        ASSERT_EQ (KVDBConfigReader::read (file.getFullPathName(), document), KVDBConfigReader::Status::ok);
        KVDBConfigDocument::copy (*document, expected);
        EXPECT_TRUE (plain.tag == expected.tag && plain.attributes == expected.attributes);
        ASSERT_EQ (plain.children.size(), expected.children.size());
        for (size_t section = 0; section < plain.children.size(); ++section)
        {
            const auto& ours = plain.children[section];
            const auto& theirs = expected.children[section];
            EXPECT_EQ (ours.tag, theirs.tag);
            EXPECT_EQ (ours.attributes, theirs.attributes);
            ASSERT_EQ (ours.children.size(), theirs.children.size()) << ours.tag;
            for (size_t i = 0; i < ours.children.size(); ++i)
            {
                EXPECT_EQ (ours.children[i].tag, theirs.children[i].tag);
                EXPECT_EQ (ours.children[i].attributes, theirs.children[i].attributes) << ours.tag << " " << i;
                EXPECT_TRUE (ours.children[i].children.empty() && theirs.children[i].children.empty());
            }
        }
    }
}

TEST_F (GeneratedLibrary, EveryGroupTheEngineAsksForIsThere)
{
    const auto& strings = KVLibraryWriter::openStrings;
    auto check = [&] (const std::string& db, std::initializer_list<int> bases)
    {
        for (int base : bases)
            for (int s = 0; s < KVLibraryWriter::numStrings; ++s)
                for (int fret = 0; fret < KVLibraryWriter::numFrets; ++fret)
                    for (int velocity : { 127, 40 })
                        EXPECT_NE (find (db, base - s, strings[s] + fret, velocity, { 80, 80 }), nullptr)
                            << db << " group " << base - s << " fret " << fret;
    };
    check ("KGRTFg", { 55, 61, 67, 73, 84 });
    check ("KGRTPk", { 55, 61, 67, 73, 84 });
    check ("KGRTCm", { 6, 12, 18, 25, 34, 41, 47 });

    for (int id : { 74, 75, 76, 77, 78 })
        for (auto* db : { "KGRTFg", "KGRTPk" })
            EXPECT_NE (find (db, id, 0, 100), nullptr) << db << " noise " << id;
    for (int id : { 0, 19, 26, 27, 28, 35, 48, 49 })
        EXPECT_NE (find ("KGRTCm", id, 0, 100), nullptr) << "noise " << id;

    // Sustain has two velocity layers and two takes in the loud one.
    auto* group = KVSamplePool::getInstance()->getGroupByName ("KGRTFg", "Sus-S1");
    ASSERT_NE (group, nullptr);
    EXPECT_EQ (group->id, 84);
    EXPECT_EQ (group->layerCounts.at (40), 2);
    EXPECT_NE (takeIndexOf (find ("KGRTFg", 84, 40, 127, { 80, 80 })), takeIndexOf (find ("KGRTFg", 84, 40, 127, { 80, 80 })));

    // The layers declare the velocities the engine's default split (95, 63, 31) gives them.
    const std::vector<int> splits { 95, 63, 31 };
    auto* loud = find ("KGRTFg", 84, 40, 64, splits);
    auto* soft = find ("KGRTFg", 84, 40, 63, splits);
    ASSERT_NE (loud, nullptr);
    ASSERT_NE (soft, nullptr);
    EXPECT_EQ (loud->info.velLayer, 0);
    EXPECT_EQ (soft->info.velLayer, 1);
    EXPECT_EQ (std::make_pair (loud->info.velBottom, loud->info.velTop), std::make_pair (64, 127));
    EXPECT_EQ (std::make_pair (soft->info.velBottom, soft->info.velTop), std::make_pair (1, 63));
}

TEST_F (GeneratedLibrary, TakesSoundAtTheirNotes)
{
    const auto& strings = KVLibraryWriter::openStrings;
    const struct { const char* db; int base; double semitonesAbove; } groups[] = {
        { "KGRTFg", 84, 0.0 },    // sustain
        { "KGRTPk", 84, 0.0 },    // sustain, with silent pre-roll
        { "KGRTFg", 67, 0.0 },    // palm mute
        { "KGRTPk", 61, 12.0 },   // artificial harmonic
        { "KGRTCm", 6, 0.0 },     // hammer-on
        { "KGRTCm", 18, 0.0 },    // pop
    };
    for (const auto& g : groups)
        for (int s : { 0, 2, 5 })
            for (int fret : { 0, 5, 12, 22 })
            {
                const int note = strings[s] + fret;
                auto* take = find (g.db, g.base - s, note, 127, { 80, 80 });
                ASSERT_NE (take, nullptr);
                const auto onset = onsetOf (*take);
                ASSERT_GE (take->headBuffer.size(), onset + 3000u);

                // The voice plays the take at 2^(tune / 1200) of its recorded pitch.
                const double expected = KVLibraryWriter::noteFrequency (note + g.semitonesAbove);
                const double recorded = expected / std::pow (2.0, take->info.tune / 1200.0);
                const double measured = measureFrequency (take->headBuffer.data() + onset + 300, 2600, recorded);
                EXPECT_NEAR (cents (measured * std::pow (2.0, take->info.tune / 1200.0), expected), 0.0, 20.0)
                    << g.db << " group " << g.base - s << " fret " << fret;
                EXPECT_LE (std::abs (take->info.tune), 300);
            }

    // Natural harmonics at the harmonic frets sound the harmonic itself.
    auto* twelfth = find ("KGRTFg", 55, strings[0] + 12, 100);
    ASSERT_NE (twelfth, nullptr);
    EXPECT_EQ (twelfth->info.tune, 0);
    const double octave = KVLibraryWriter::noteFrequency (strings[0] + 12);
    EXPECT_NEAR (cents (measureFrequency (twelfth->headBuffer.data() + onsetOf (*twelfth) + 300, 2600, octave), octave), 0.0, 20.0);
}

TEST_F (GeneratedLibrary, LoudTakesKeepHeadroomAndTheirLevel)
{
    // Takes are recorded hot, but none reaches full scale: a clipped attack
    // would be stored flattened in the packed file. Keeping them under it
    // costs no take its level: across a string's neck the takes' first tenth
    // of a second stays within 2.5 dB, the sharp picked attacks included.
    const auto& strings = KVLibraryWriter::openStrings;
    const struct { const char* db; int base; } groups[] = {
        { "KGRTFg", 84 }, { "KGRTPk", 84 }, { "KGRTPk", 61 }, { "KGRTCm", 18 }, { "KGRTCm", 6 },
    };
    for (const auto& g : groups)
        for (int s = 0; s < KVLibraryWriter::numStrings; ++s)
        {
            double softest = 1.0e9, loudest = -1.0e9;
            for (int fret = 0; fret < KVLibraryWriter::numFrets; fret += 3)
            {
                auto* take = find (g.db, g.base - s, strings[s] + fret, 127, { 80, 80 });
                ASSERT_NE (take, nullptr);
                float peak = 0.0f;
                for (auto v : take->headBuffer)
                    peak = std::max (peak, std::abs (v));
                EXPECT_LT (peak, 0.9f) << g.db << " group " << g.base - s << " fret " << fret;

                const auto onset = onsetOf (*take);
                const auto frames = std::min<size_t> (4410, take->headBuffer.size() - onset);
                double sum = 0.0;
                for (size_t i = onset; i < onset + frames; ++i)
                    sum += static_cast<double> (take->headBuffer[i]) * take->headBuffer[i];
                const double db = 10.0 * std::log10 (sum / static_cast<double> (std::max<size_t> (1, frames)) + 1e-30);
                softest = std::min (softest, db);
                loudest = std::max (loudest, db);
            }
            EXPECT_LT (loudest - softest, 2.5) << g.db << " group " << g.base - s << ": takes from " << softest
                                               << " to " << loudest << " dB";
        }
}

TEST_F (GeneratedLibrary, NoTakeLoopsAndDefaultTuningsAreConsistent)
{
    // A loop would hold a held note's last level for as long as the key is
    // down: a driven amplifier makes that a drone. Every take rings out.
    for (const auto& name : KVLibraryWriter::getDatabaseNames())
    {
        const auto file = instrumentFolder().getChildFile (juce::String (name) + "_DBConfig.cf");
        std::unique_ptr<juce::XmlElement> document;
        ASSERT_EQ (KVDBConfigReader::read (file.getFullPathName(), document), KVDBConfigReader::Status::ok);
        int samples = 0;
        for (auto* e = document->getFirstChildElement(); e != nullptr; e = e->getNextElement())
            for (auto* sample : e->getChildWithTagNameIterator ("Sample"))
            {
                ++samples;
                EXPECT_EQ (sample->getIntAttribute ("UseLoop", -1), 0) << name << " sample " << sample->getStringAttribute ("SampleID");
            }
        EXPECT_GT (samples, 100) << name;
    }

    auto* take = find ("KGRTFg", 84, 52, 127, { 80, 80 });
    ASSERT_NE (take, nullptr);
    EXPECT_EQ (take->info.useLoop, 0);
    EXPECT_EQ (take->reader.is16Bit, 0);
    EXPECT_EQ (find ("KGRTCm", 6, 52, 127)->reader.is16Bit, 0);
    EXPECT_EQ (find ("KGRTPk", 84, 52, 127, { 80, 80 })->reader.skipFrames, 64u);

    // The default tunings restate the generated values: loading them changes nothing.
    const int tune = take->info.tune;
    for (const auto& name : KVLibraryWriter::getDatabaseNames())
        EXPECT_TRUE (KVSamplePool::getInstance()->loadTuning (
            instrumentFolder().getChildFile ("Tune").getChildFile ("Tune_Default." + juce::String (name))
                .getFullPathName().toStdString())) << name;
    EXPECT_EQ (take->info.tune, tune);
    EXPECT_FLOAT_EQ (take->info.gain, static_cast<float> (KVLibraryWriter::playbackGain));
    EXPECT_FALSE (KVSamplePool::getInstance()->getTuneEnabledSamples ({ "KGRTFg" }).empty());
}

TEST_F (GeneratedLibrary, ALibraryOfAnotherGeneratorIsWrittenAgain)
{
    // Takes, levels and gains change with the generator: a library an older
    // one wrote (with another stamp, or none, as before stamps were written)
    // is not taken for the current one, and writing it again makes it so.
    EXPECT_TRUE (KVLibraryWriter::isCurrent (instrumentFolder()));
    const auto older = instrumentFolder().getSiblingFile ("OlderLibrary");
    older.deleteRecursively();
    ASSERT_TRUE (older.createDirectory());
    ASSERT_TRUE (instrumentFolder().getChildFile ("KGRTFg_DBConfig.cf").copyFileTo (older.getChildFile ("KGRTFg_DBConfig.cf")));
    EXPECT_FALSE (KVLibraryWriter::isCurrent (older)) << "no stamp";
    ASSERT_TRUE (older.getChildFile ("KGRT_Generated.version").replaceWithText (juce::String (KVLibraryWriter::version - 1)));
    EXPECT_FALSE (KVLibraryWriter::isCurrent (older)) << "an older stamp";

    juce::String error;
    ASSERT_TRUE (KVLibraryWriter::write (older, older.getChildFile ("Tune"), error)) << error;
    EXPECT_TRUE (KVLibraryWriter::isCurrent (older));
    older.deleteRecursively();
}

TEST_F (GeneratedLibrary, SixteenBitTakesAreTheSameTakesAtSixteenBits)
{
    // The generator writes the library at 16 bits on request, so that the
    // engine can be measured on the same takes at both depths: record for
    // record the same length, each sample the 24-bit one rounded to 16 bits,
    // in a folder stamped as a 16-bit library.
    const auto folder16 = instrumentFolder().getSiblingFile ("Library16");
    folder16.deleteRecursively();
    juce::String error;
    ASSERT_TRUE (KVLibraryWriter::write (folder16, folder16.getChildFile ("Tune"), error, nullptr, 16)) << error;
    EXPECT_TRUE (KVLibraryWriter::isCurrent (folder16, 16));
    EXPECT_FALSE (KVLibraryWriter::isCurrent (folder16)) << "not the 24-bit library";
    EXPECT_FALSE (KVLibraryWriter::isCurrent (instrumentFolder(), 16)) << "not a 16-bit library";

    for (const auto& name : KVLibraryWriter::getDatabaseNames())
        for (const auto* fileName : { "_Samples1.kvp", "_Samples2.kvp" })
        {
            const auto leaf = juce::String (name) + fileName;
            auto fileOf = [&leaf] (const juce::File& dir)
            { return std::make_shared<KVDBFile> ("db", leaf.toStdString(), dir.getChildFile (leaf).getFullPathName().toStdString()); };
            const auto file24 = fileOf (instrumentFolder()), file16 = fileOf (folder16);
            const auto size24 = file24->getFileSize(), size16 = file16->getFileSize();
            uint64_t at24 = 0, at16 = 0;
            int records = 0;
            double worst = 0.0;
            while (at24 < (uint64_t) size24)
            {
                KVPackedWavFile take24 (file24), take16 (file16);
                ASSERT_TRUE (take24.readHeader (at24, 0)) << leaf << " record " << records;
                ASSERT_TRUE (take16.readHeader (at16, 0)) << leaf << " record " << records;
                ASSERT_EQ (take16.is16Bit, 1);
                ASSERT_EQ (take24.is16Bit, 0);
                ASSERT_EQ (take16.numFrames, take24.numFrames) << leaf << " record " << records;
                ASSERT_EQ (take16.channels, take24.channels);

                std::vector<float> frames24 (take24.numFrames * (uint64_t) take24.channels), frames16 (frames24.size());
                take24.dbFile->open();
                take24.readFrames (frames24.data(), 0, take24.numFrames, 0, 0, 0, false);
                take24.dbFile->close();
                take16.dbFile->open();
                take16.readFrames (frames16.data(), 0, take16.numFrames, 0, 0, 0, false);
                take16.dbFile->close();
                for (size_t i = 0; i < frames24.size(); ++i)
                    worst = std::max (worst, std::abs ((double) frames16[i] - frames24[i]));

                at24 += take24.dataOffset + take24.numFrames * (uint64_t) take24.bytesPerFrame;
                at16 += take16.dataOffset + take16.numFrames * (uint64_t) take16.bytesPerFrame;
                ++records;
            }
            EXPECT_GT (records, 0) << leaf;
            EXPECT_EQ (at16, (uint64_t) size16) << leaf << ": as many records";
            // Half a 16-bit step, and half a 24-bit step that the 24-bit take was rounded by.
            EXPECT_LE (worst, 0.5 / 32768.0 + 0.5 / 8388608.0) << leaf;
        }
    folder16.deleteRecursively();
}

TEST_F (GeneratedLibrary, TakesHoldTheLeadInTheEngineSkips)
{
    // The engine starts most notes 35 ms (the default sample start time) into
    // their takes, legato notes 40 ms, release noises and slides that begin at
    // once at the head: the attack lies just there, silence before it.
    const struct { const char* db; int group; int note; double seconds; } cases[] = {
        { "KGRTFg", 84, 45, 0.035 },   // sustain
        { "KGRTPk", 67, 45, 0.035 },   // palm mute
        { "KGRTFg", 55, 52, 0.035 },   // natural harmonic
        { "KGRTPk", 73, 50, 0.035 },   // slide in
        { "KGRTCm", 6, 45, 0.040 },    // hammer-on
        { "KGRTCm", 18, 45, 0.035 },   // pop
        { "KGRTCm", 25, 45, 0.0 },     // release noise
        { "KGRTCm", 34, 45, 0.0 },     // legato slide down
        { "KGRTCm", 0, 0, 0.035 },     // fret noise
        { "KGRTCm", 35, 0, 0.035 },    // slap
        { "KGRTFg", 74, 0, 0.035 },    // stroke noise
    };
    for (const auto& c : cases)
    {
        auto* take = find (c.db, c.group, c.note, 100, { 80, 80 });
        ASSERT_NE (take, nullptr) << c.db << " group " << c.group;
        const auto start = static_cast<size_t> (c.seconds * KVStringModel::sampleRate + 0.5);
        const auto onset = onsetOf (*take);
        EXPECT_GE (onset, start) << c.db << " group " << c.group;
        EXPECT_LE (onset, start + 44) << c.db << " group " << c.group << ": the attack is within 1 ms of the start";
    }

    // A slide in starts two semitones under its note where the engine starts it.
    auto* slide = find ("KGRTFg", 73, 50, 100);
    ASSERT_NE (slide, nullptr);
    const double target = KVLibraryWriter::noteFrequency (50) / std::pow (2.0, slide->info.tune / 1200.0);
    const auto start = onsetOf (*slide);
    EXPECT_LT (cents (measureFrequency (slide->headBuffer.data() + start, 900, target * 0.89), target), -120.0);
    EXPECT_NEAR (cents (measureFrequency (slide->headBuffer.data() + start + 3000, 2600, target), target), 0.0, 20.0);
}

TEST_F (GeneratedLibrary, EveryTakeEndsInSilenceAndNoisesLieUnderTheNotes)
{
    // A voice ends with its take: every take must fade to digital silence,
    // or its end is a click. Held notes ring out first.
    const struct { const char* db; int group; int note; } cases[] = {
        { "KGRTFg", 84, 40 }, { "KGRTPk", 79, 86 }, { "KGRTFg", 55, 52 },   // sustains, natural harmonic
        { "KGRTPk", 73, 50 }, { "KGRTCm", 6, 45 }, { "KGRTCm", 18, 60 },   // slide in, hammer-on, pop
        { "KGRTFg", 67, 45 }, { "KGRTPk", 62, 70 },    // palm mutes
        { "KGRTCm", 25, 45 }, { "KGRTCm", 41, 50 },    // release noise, slide out
        { "KGRTCm", 0, 0 }, { "KGRTCm", 19, 0 }, { "KGRTCm", 26, 0 }, { "KGRTCm", 27, 0 },
        { "KGRTCm", 35, 0 }, { "KGRTCm", 48, 0 }, { "KGRTFg", 74, 0 }, { "KGRTPk", 78, 0 },
    };
    for (const auto& c : cases)
    {
        auto* take = find (c.db, c.group, c.note, 100, { 80, 80 });
        ASSERT_NE (take, nullptr) << c.db << " group " << c.group;
        take->openFileIfNeeded();
        float tail[32] = {};
        const auto end = take->reader.numFrames;
        ASSERT_EQ (take->reader.readFrames (tail, end - 32, 32, 0, 0, 0, false), end);
        take->closeFileIfNeeded();
        for (float v : tail)
            ASSERT_LT (std::abs (v), 1.0e-4f) << c.db << " group " << c.group;
    }

    // The fret noise follows a lifted note at that note's velocity and is
    // played at twice the fret-noise gain (0.9 by default): it stays 20 dB
    // under the note it follows.
    auto peakOf = [] (const KVSample& take)
    {
        float peak = 0.0f;
        for (auto v : take.headBuffer)
            peak = std::max (peak, std::abs (v));
        return peak;
    };
    auto* fretNoise = find ("KGRTCm", 0, 0, 100);
    ASSERT_NE (fretNoise, nullptr);
    const struct { int group; int note; } softNotes[] = { { 84, 40 }, { 82, 64 }, { 79, 86 } };
    for (const auto& n : softNotes)
        EXPECT_LT (1.8f * peakOf (*fretNoise), 0.1f * peakOf (*find ("KGRTFg", n.group, n.note, 40, { 80, 80 })))
            << "note " << n.note;
}

TEST_F (GeneratedLibrary, TakesFadeUnderWhatAHeadCanLift)
{
    // A head at its top gain lifts a take by some 70 dB, and the take plays
    // with its gain: whatever of a take lies over this level comes out over
    // -60 dBFS. Down to there every take, held or not, string or noise, must
    // keep fading: never fall for good by more than 8 dB in 20 ms (a string
    // that beats may dip and come back), nor end. Short takes stay as short:
    // they fall 60 dB under their loudest 10 ms within the time given.
    const double liftedDb = -60.0 - 70.0 - 20.0 * std::log10 (KVLibraryWriter::playbackGain);
    const std::vector<int> strings { 0, 2, 5 }, single;
    const struct
    {
        const char* db;
        int group;                  // of the low E string for a group of each string
        std::vector<int> strings;   // none for a single take
        double from;                // seconds after the attack from which the take is heard fading
        double shortSeconds;        // 0 for a take that rings
    } rows[] = {
        { "KGRTFg", 84, strings, 0.1, 0.0 }, { "KGRTPk", 84, strings, 0.1, 0.0 },   // sustains
        { "KGRTFg", 55, strings, 0.1, 0.0 }, { "KGRTPk", 61, strings, 0.1, 0.0 },   // harmonics
        { "KGRTCm", 6, strings, 0.1, 0.0 }, { "KGRTCm", 18, strings, 0.1, 0.0 },    // hammer-on, pop
        // Palm mutes; a palm chokes the high E's upper frets faster than this by itself.
        { "KGRTFg", 67, { 0, 2 }, 0.1, 0.45 }, { "KGRTPk", 67, { 0, 2 }, 0.1, 0.45 },
        { "KGRTCm", 41, strings, 0.1, 0.6 },                                        // slide outs
        { "KGRTCm", 25, strings, 0.1, 0.0 },                                        // release noises
        { "KGRTCm", 26, single, 0.1, 0.5 }, { "KGRTCm", 28, single, 0.1, 0.5 },     // scratches
        { "KGRTCm", 27, single, 0.1, 0.0 }, { "KGRTCm", 35, single, 0.1, 0.0 },     // pick scrape, slap
        { "KGRTCm", 0, single, 0.1, 0.0 }, { "KGRTCm", 19, single, 0.1, 0.0 },      // fret noise, silent press
        { "KGRTCm", 48, single, 0.1, 0.0 },                                         // wheel
        { "KGRTPk", 74, single, 0.15, 0.0 }, { "KGRTFg", 78, single, 0.15, 0.0 },   // strokes, after their body
    };
    constexpr size_t window = 441, hop = 220;
    for (const auto& row : rows)
        for (int s : row.strings.empty() ? std::vector<int> { 0 } : row.strings)
            for (int fret : row.strings.empty() ? std::vector<int> { 0 } : std::vector<int> { 0, 12, 22 })
                for (int velocity : { 40, 127 })
                {
                    const int group = row.group - s;
                    const int note = row.strings.empty() ? 0 : KVLibraryWriter::openStrings[s] + fret;
                    const auto label = std::string (row.db) + " group " + std::to_string (group) + " fret "
                                       + std::to_string (fret) + " velocity " + std::to_string (velocity);
                    auto* take = find (row.db, group, note, velocity, { 80, 80 });
                    ASSERT_NE (take, nullptr) << label;
                    const auto frames = wholeTake (*take);
                    std::vector<double> levels;   // of 10 ms, every 5 ms from the attack on
                    for (size_t from = onsetOf (*take); from + window <= frames.size(); from += hop)
                    {
                        double sum = 0.0;
                        for (size_t i = from; i < from + window; ++i)
                            sum += (double) frames[i] * frames[i];
                        levels.push_back (10.0 * std::log10 (sum / window + 1.0e-30));
                    }
                    const auto heard = (size_t) (row.from * KVStringModel::sampleRate / hop);
                    ASSERT_GT (levels.size(), heard + 4) << label;
                    std::vector<double> after (levels.size(), -300.0);   // the loudest level from here on
                    for (size_t k = levels.size(); k-- > 0;)
                        after[k] = std::max (levels[k], k + 1 < levels.size() ? after[k + 1] : -300.0);
                    double steepest = 0.0;
                    for (size_t k = heard; k + 4 < levels.size(); ++k)
                        if (levels[k] > liftedDb)
                            steepest = std::max (steepest, levels[k] - after[k + 4]);
                    EXPECT_LE (steepest, 8.0) << label << ": dB in 20 ms";
                    EXPECT_LT (levels.back(), liftedDb) << label << ": where the take ends";

                    if (row.shortSeconds > 0.0)
                    {
                        const double loudest = *std::max_element (levels.begin(), levels.end());
                        size_t gone = 0;
                        while (gone < levels.size() && levels[gone] > loudest - 60.0)
                            ++gone;
                        EXPECT_LE ((double) (gone * hop) / KVStringModel::sampleRate, row.shortSeconds)
                            << label << ": sounds too long";
                    }
                }
}

TEST_F (GeneratedLibrary, APalmMutedTakeIsDarkerThanTheOpenNote)
{
    // A palm by the bridge takes the upper partials out of the string first:
    // over the time the muted note sounds, its spectrum's centre lies well
    // under that of the same key played open, on every string, loud and soft.
    const auto& strings = KVLibraryWriter::openStrings;
    for (const char* db : { "KGRTFg", "KGRTPk" })
        for (int s = 0; s < KVLibraryWriter::numStrings; ++s)
            for (int fret : { 0, 7, 14 })
                for (int velocity : { 127, 40 })
                {
                    const int note = strings[s] + fret;
                    auto* muted = find (db, 67 - s, note, velocity, { 80, 80 });
                    auto* open = find (db, 84 - s, note, velocity, { 80, 80 });
                    ASSERT_NE (muted, nullptr);
                    ASSERT_NE (open, nullptr);
                    const auto m = wholeTake (*muted), o = wholeTake (*open);
                    const auto mStart = onsetOf (*muted), oStart = onsetOf (*open);
                    // The muted note sounds until it has fallen 40 dB under its loudest 10 ms.
                    double loudest = 0.0;
                    for (size_t i = mStart; i + 441 <= m.size(); i += 441)
                        loudest = std::max (loudest, listening::rms (m, i, i + 441));
                    size_t length = 441;
                    while (mStart + length + 441 <= m.size() && listening::rms (m, mStart + length, mStart + length + 441) > 0.01 * loudest)
                        length += 441;
                    length = std::max<size_t> (length, 4096);
                    ASSERT_LE (oStart + length, o.size());
                    const std::vector<float> mutedPart (m.begin() + (long) mStart, m.begin() + (long) (mStart + length));
                    const std::vector<float> openPart (o.begin() + (long) oStart, o.begin() + (long) (oStart + length));
                    const double mutedHz = listening::centroidHz (listening::powerSpectrum (mutedPart), KVStringModel::sampleRate);
                    const double openHz = listening::centroidHz (listening::powerSpectrum (openPart), KVStringModel::sampleRate);
                    EXPECT_LT (mutedHz, 0.8 * openHz) << db << " string " << s + 1 << " fret " << fret << " velocity "
                                                      << velocity << ": muted " << mutedHz << " Hz, open " << openHz << " Hz";
                }
}

#include "fx/KVReverbV1.h"

#include "KVReverbIRData.h"
#include "support/ResidentMemory.h"
#include "support/ReverbImpulse.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <complex>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace
{
struct Scratch
{
    juce::File dir = TestFolders::getRoot().getChildFile ("reverb-" + juce::Uuid().toString());
    Scratch() { dir.createDirectory(); }
    ~Scratch() { dir.deleteRecursively(); }
    juce::File path() const { return dir; }
};

struct BuiltIn { const char* data; int size; int frames; double seconds; };
const BuiltIn builtIns[] = {
    { KVReverbIRData::Room_wav, KVReverbIRData::Room_wavSize, 41895, 0.95 },
    { KVReverbIRData::SmallHall_wav, KVReverbIRData::SmallHall_wavSize, 70560, 1.6 },
    { KVReverbIRData::Hall_wav, KVReverbIRData::Hall_wavSize, 88201, 2.0 },
    { KVReverbIRData::LargeHall_wav, KVReverbIRData::LargeHall_wavSize, 185220, 4.2 },
};

juce::AudioBuffer<float> readWave (const char* data, int size, juce::AudioFormatReader** info = nullptr)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    if (info != nullptr)
        *info = reader.release();
    return buffer;
}

double windowDb (const juce::AudioBuffer<float>& b, int channel, int start, int length)
{
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
        sum += (double) b.getSample (channel, i) * b.getSample (channel, i);
    return 10.0 * std::log10 (sum / length + 1e-30);
}

/** Writes a stereo 24-bit WAVE of constant value (frames may be 0). */
juce::File writeConstantWave (const juce::File& file, int frames, float value, double rate = 44100.0)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (file.createOutputStream().release(), rate, 2, 24, {}, 0));
    juce::AudioBuffer<float> buffer (2, std::max (1, frames));
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, buffer.getNumSamples());
    if (frames > 0)
        writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}

/** One block of a reverb from input to output. */
void runBlock (KVReverbV1& reverb, juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out)
{
    juce::dsp::AudioBlock<const float> inBlock (in);
    juce::dsp::AudioBlock<float> outBlock (out);
    juce::dsp::ProcessContextNonReplacing<float> context (inBlock, outBlock);
    reverb.process (context);
}

/** Runs blocks of a constant input through the reverb until its output is
    not silent (the engines load responses in the background). */
bool waitForOutput (KVReverbV1& reverb)
{
    juce::AudioBuffer<float> in (2, 512), out (2, 512);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (in.getWritePointer (c), 0.1f, 512);
    for (int attempt = 0; attempt < 400; ++attempt)
    {
        runBlock (reverb, in, out);
        if (out.getMagnitude (0, 512) > 1e-4f)
            return true;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return false;
}
} // namespace

TEST (ReverbResponses, BuiltInsAreStereo24BitAt44100WithTheirLengths)
{
    for (const auto& ir : builtIns)
    {
        juce::AudioFormatReader* info = nullptr;
        const auto buffer = readWave (ir.data, ir.size, &info);
        std::unique_ptr<juce::AudioFormatReader> owned (info);
        ASSERT_NE (info, nullptr);
        EXPECT_EQ (info->numChannels, 2u);
        EXPECT_EQ (info->bitsPerSample, 24u);
        EXPECT_EQ (info->sampleRate, 44100.0);
        EXPECT_EQ (info->lengthInSamples, ir.frames);
    }
}

TEST (ReverbResponses, SoundLikeRooms)
{
    for (const auto& ir : builtIns)
    {
        const auto b = readWave (ir.data, ir.size);
        const int window = 2205;   // 50 ms
        SCOPED_TRACE (ir.frames);

        // Decay: about -60 dB over the length, steadily.
        const int early = (int) (0.1 * 44100);
        const double start = windowDb (b, 0, early, window);
        const double late = windowDb (b, 0, (int) (ir.frames * 0.9) - window, window);
        const double expectedDrop = 60.0 * (0.9 * ir.seconds - 0.1 - 0.025) / ir.seconds;
        EXPECT_NEAR (start - late, expectedDrop, 6.0);

        // Decorrelated channels in the tail.
        double lr = 0.0, ll = 0.0, rr = 0.0;
        for (int i = early; i < ir.frames / 2; ++i)
        {
            const double l = b.getSample (0, i), r = b.getSample (1, i);
            lr += l * r;
            ll += l * l;
            rr += r * r;
        }
        EXPECT_LT (std::abs (lr / std::sqrt (ll * rr)), 0.1);

        // Early reflections: strong discrete peaks before the dense tail.
        int reflections = 0;
        for (int i = 1; i < (int) (0.1 * 44100); ++i)
            if (std::abs (b.getSample (0, i)) > 0.15f)
                ++reflections;
        EXPECT_GE (reflections, 4);

        // High frequencies die first: the share of sample-to-sample change falls.
        auto brightness = [&b] (int from, int length)
        {
            double diff = 0.0, total = 0.0;
            for (int i = from + 1; i < from + length; ++i)
            {
                const double d = b.getSample (0, i) - b.getSample (0, i - 1);
                diff += d * d;
                total += (double) b.getSample (0, i) * b.getSample (0, i);
            }
            return diff / total;
        };
        EXPECT_GT (brightness (early, 8820), 3.0 * brightness ((int) (ir.frames * 0.7), 8820));
    }
}

// Read, the four rooms hold 6 MB: a new reverb reads none until one is used,
// and each reads whole when chosen.
TEST (ReverbResponses, ARoomIsReadWhenItIsFirstChosen)
{
    const double before = residentMegabytes();
    auto reverb = std::make_unique<KVReverbV1>();
    EXPECT_LT (residentMegabytes() - before, 1.0);

    reverb->prepareToPlay (44100.0f, 512);
    for (int t = 0; t < KVReverbV1::numBuiltIn; ++t)
    {
        SCOPED_TRACE (t);
        reverb->setType (t);
        float rate = 0.0f;
        const auto chosen = reverb->copyCurrentResponse (rate);
        const auto file = readWave (builtIns[t].data, builtIns[t].size);
        EXPECT_EQ (rate, 44100.0f);
        ASSERT_EQ (chosen.getNumSamples(), file.getNumSamples());
        for (int c = 0; c < 2; ++c)
            EXPECT_TRUE (std::equal (file.getReadPointer (c), file.getReadPointer (c) + file.getNumSamples(),
                                     chosen.getReadPointer (c)));
    }
}

TEST (ReverbLevels, OutputGainFollowsTypeSendAndVolume)
{
    KVReverbV1 reverb;
    reverb.setSendDb (-12.0f);
    reverb.setVolumeDb (0.0f);
    EXPECT_NEAR (reverb.getOutputGain(), 0.89125f, 1e-4f);   // "Hall": +11 dB, then -12 dB

    struct Case { int type; float compensation; };
    for (const auto c : { Case { 0, 1.9952623f }, Case { 1, 3.9810717f }, Case { 3, 3.1622777f }, Case { 4, 1.0f } })
    {
        reverb.setType (c.type);
        EXPECT_NEAR (reverb.getOutputGain(), c.compensation * 0.25118864f, 1e-5f) << c.type;
    }
    EXPECT_EQ (reverb.getNumResponses(), 4);   // type 4 without a user file loads nothing
}

namespace
{
/** The left wet output of a reverb prepared at `rate` with its pre-delay
    set, for a short noise burst (fixed seed) followed by silence. */
std::vector<float> wetBurst (float rate, int preDelayMs, double seconds)
{
    KVReverbV1 reverb;
    reverb.setType (0);
    reverb.setPreDelayMs (preDelayMs);
    reverb.prepareToPlay (rate, 512);
    juce::Random noise (50);
    const int burst = (int) (0.01 * rate);
    std::vector<float> wet;
    juce::AudioBuffer<float> in (2, 512), out (2, 512);
    for (int done = 0; done < (int) (seconds * rate); done += 512)
    {
        in.clear();
        for (int i = 0; i < 512 && done + i < burst; ++i)
            for (int c = 0; c < 2; ++c)
                in.setSample (c, i, noise.nextFloat() - 0.5f);
        runBlock (reverb, in, out);
        wet.insert (wet.end(), out.getReadPointer (0), out.getReadPointer (0) + 512);
    }
    return wet;
}

/** The lag in frames (0 up to maxLag) at which `late` best matches `early`,
    by cross-correlating the two through the FFT. */
int bestLag (const std::vector<float>& early, const std::vector<float>& late, int maxLag)
{
    int order = 1;
    while ((1u << order) < 2 * std::max (early.size(), late.size()))
        ++order;
    const size_t size = (size_t) 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> a (2 * size, 0.0f), b (2 * size, 0.0f);
    std::copy (early.begin(), early.end(), a.begin());
    std::copy (late.begin(), late.end(), b.begin());
    fft.performRealOnlyForwardTransform (a.data());
    fft.performRealOnlyForwardTransform (b.data());
    // conj(A) x B: the correlation's peak lies at the lag of late behind early.
    std::vector<float> product (2 * size, 0.0f);
    for (size_t k = 0; k < size; ++k)
    {
        const std::complex<float> x (a[2 * k], a[2 * k + 1]), y (b[2 * k], b[2 * k + 1]);
        const auto p = std::conj (x) * y;
        product[2 * k] = p.real();
        product[2 * k + 1] = p.imag();
    }
    fft.performRealOnlyInverseTransform (product.data());
    int best = 0;
    for (int lag = 1; lag <= maxLag; ++lag)
        if (product[(size_t) lag] > product[(size_t) best])
            best = lag;
    return best;
}
} // namespace

// A pre-delay is a time: the wet signal arrives that much later, whatever
// the rate the host runs at (the rooms are recorded at 44.1 kHz).
TEST (ReverbLevels, ThePreDelayDelaysTheWetSignalByItsTimeAtEveryRate)
{
    for (float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        const auto direct = wetBurst (rate, 0, 1.5);
        for (int ms : { 250, 500 })
        {
            const auto delayed = wetBurst (rate, ms, 1.5);
            const int lag = bestLag (direct, delayed, (int) (0.7 * rate));
            EXPECT_NEAR (lag * 1000.0 / rate, (double) ms, 0.1) << ms << " ms at " << rate << " Hz";
        }
    }
}

TEST (ReverbRoomSize, SizingShapesTheResponse)
{
    Scratch folder;
    const int n = 10000;
    const auto file = writeConstantWave (folder.path().getChildFile ("flat.wav"), n, 0.5f);
    juce::String error;
    auto ir = KVIRData::loadUserFile (file, 1000, error);
    ASSERT_NE (ir, nullptr) << error;
    ASSERT_EQ (ir->getNumFrames(), n);

    auto at = [&ir] (int frame) { return ir->copyProcessed (ir->getReservedLead()).getSample (0, frame) / 0.5f; };
    ir->setRoomSize (100);
    EXPECT_NEAR (at (n - 1), 1.0f, 1e-4f);
    ir->setRoomSize (99);
    EXPECT_NEAR (at (n - 1), 1.0025f, 3e-4f);   // the ramp is summed in float
    ir->setRoomSize (150);
    EXPECT_NEAR (at (n - 1), 4.981f, 1e-3f);
    ir->setRoomSize (74);
    const int head74 = (int) (n * (74 * 0.95 / 75.0 + 0.05));
    EXPECT_GT (at (head74 - 1), 1.0f);
    EXPECT_NEAR (at (head74), 0.063095726f, 1e-4f);
    ir->setRoomSize (1);
    const int head1 = (int) (n * (0.95 / 75.0 + 0.05));
    EXPECT_NEAR (at (head1), 0.063095726f, 1e-4f);
    EXPECT_GT (at (head1 - 1), 1.0f);
}

TEST (ReverbUserResponse, RefusesWhatItCannotUseWithAReason)
{
    Scratch folder;
    struct Case { juce::File file; const char* reason; };
    const auto notWave = folder.path().getChildFile ("text.wav");
    notWave.replaceWithText ("not audio");
    const auto empty = writeConstantWave (folder.path().getChildFile ("empty.wav"), 0, 0.0f);
    const auto tooLong = writeConstantWave (folder.path().getChildFile ("long.wav"), 21 * 8000, 0.1f, 8000.0);
    const Case cases[] = {
        { folder.path().getChildFile ("missing.wav"), "does not exist" },
        { folder.path(), "does not exist or is not a file" },
        { notWave, "not a readable WAVE file" },
        { empty, "holds no audio" },
        { tooLong, "longer than 20 seconds" },
    };
    for (const auto& c : cases)
    {
        KVReverbV1 reverb;
        const auto result = reverb.setUserImpulseResponse (c.file.getFullPathName());
        EXPECT_TRUE (result.failed()) << c.reason;
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << result.getErrorMessage();
        EXPECT_EQ (reverb.getNumResponses(), 4);
        EXPECT_EQ (reverb.getUserImpulseResponsePath(), c.file.getFullPathName());   // kept for the preset
    }
}

TEST (ReverbUserResponse, AReadableFileBecomesTheFifthResponse)
{
    Scratch folder;
    const auto file = writeConstantWave (folder.path().getChildFile ("mine.wav"), 4410, 0.2f);
    KVReverbV1 reverb;
    EXPECT_TRUE (reverb.setUserImpulseResponse (file.getFullPathName()).wasOk());
    EXPECT_EQ (reverb.getNumResponses(), 5);
    EXPECT_TRUE (reverb.setUserImpulseResponse ({}).wasOk());
    EXPECT_EQ (reverb.getNumResponses(), 4);
}

TEST (ReverbSwitching, OffFadesOverATenthOfASecondThenStaysSilent)
{
    KVReverbV1 reverb;
    reverb.prepareToPlay (44100.0f, 512);
    reverb.setOn (true);
    ASSERT_TRUE (waitForOutput (reverb));
    reverb.setOn (false);
    EXPECT_TRUE (reverb.isRunning());

    juce::AudioBuffer<float> in (2, 441), out (2, 441);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (in.getWritePointer (c), 0.1f, 441);
    int frames = 0;
    while (reverb.getFadePosition() >= 0 && frames < 44100)
    {
        runBlock (reverb, in, out);
        frames += 441;
    }
    EXPECT_EQ (frames, 4410);
    EXPECT_LT (out.getMagnitude (0, 441), 1e-6f);   // the fade's last steps, near -180 dB
    EXPECT_FALSE (reverb.isRunning());
}

// A convolution engine takes responses only from the thread that runs it:
// responses made while another thread plays reach the engines through the
// playing thread, and the last setting made is the one that sounds.
TEST (ReverbThreads, SettingsChangedWhileItPlaysEndOnTheLastOne)
{
    struct Setting { int type, size, preDelayMs; };
    const Setting settings[] = { { 0, 60, 20 }, { 3, 140, 0 }, { 1, 100, 80 }, { 2, 40, 5 }, { 0, 200, 40 } };
    const Setting last { 1, 80, 10 };

    KVReverbV1 played, reference;
    for (auto* reverb : { &played, &reference })
    {
        reverb->prepareToPlay (48000.0f, 512);
        reverb->setOn (true);
    }
    reference.setType (last.type);
    reference.setRoomSize (last.size);
    reference.setPreDelayMs (last.preDelayMs);

    std::atomic<bool> done { false };
    std::thread changer ([&] {
        for (int round = 0; round < 4; ++round)
            for (const auto& s : settings)
            {
                played.setType (s.type);
                played.setRoomSize (s.size);
                played.setPreDelayMs (s.preDelayMs);
            }
        played.setType (last.type);
        played.setRoomSize (last.size);
        played.setPreDelayMs (last.preDelayMs);
        done = true;
    });
    juce::AudioBuffer<float> in (2, 512), out (2, 512);
    juce::Random random (7);
    while (! done.load())
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                in.setSample (c, i, random.nextFloat() * 0.2f - 0.1f);
        runBlock (played, in, out);
        ASSERT_TRUE (std::isfinite (out.getMagnitude (0, 512)));
    }
    changer.join();
    EXPECT_EQ (played.getLoadedLeadFrames(), reference.getLoadedLeadFrames());

    // The engines build in the background: ask until both answer alike.
    float difference = 1.0f;
    for (int attempt = 0; attempt < 400 && difference > 1e-5f; ++attempt)
    {
        difference = largestAnswerDifference (reverbImpulseAnswer (played, 8), reverbImpulseAnswer (reference, 8));
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    EXPECT_LE (difference, 1e-5f);
    const auto answer = reverbImpulseAnswer (reference, 8);
    EXPECT_GT (*std::max_element (answer.begin(), answer.end()), 1e-4f);   // not two silent reverbs
}

// The engines are built by the first preparation only: until then the unit
// renders silence (settings are kept), then it plays at the prepared rate.
TEST (ReverbSwitching, UnpreparedItIsSilentThenPlaysOncePrepared)
{
    KVReverbV1 reverb;
    EXPECT_FALSE (reverb.isPrepared());
    reverb.setOn (true);
    reverb.setType (0);
    juce::AudioBuffer<float> in (2, 512), out (2, 512);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (in.getWritePointer (c), 0.1f, 512);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (out.getWritePointer (c), 1.0f, 512);
    runBlock (reverb, in, out);
    EXPECT_EQ (out.getMagnitude (0, 512), 0.0f);

    reverb.prepareToPlay (48000.0f, 512);
    EXPECT_TRUE (reverb.isPrepared());
    EXPECT_EQ (reverb.getSampleRate(), 48000.0f);
    EXPECT_EQ (reverb.getType(), 0);
    EXPECT_TRUE (waitForOutput (reverb));
}

// A state or preset loaded before the host prepares the unit (as a new
// instance loads its default patch) plays from the first preparation on: the
// response chosen then answers an impulse, with its own length.
TEST (ReverbSwitching, ALoadBeforePreparationPlaysItsResponseOncePrepared)
{
    struct Case { int type; bool ringsAfterOneAndAHalfSeconds; };
    for (const auto& c : { Case { 3, true }, Case { 0, false }, Case { 2, true } })
    {
        KVReverbV1 reverb;
        reverb.setOn (true);
        reverb.setType (c.type);
        reverb.reapplyCurrent();
        reverb.prepareToPlay (48000.0f, 512);

        juce::AudioBuffer<float> in (2, 512), out (2, 512);
        in.clear();
        in.setSample (0, 0, 1.0f);
        in.setSample (1, 0, 1.0f);
        double early = -300.0, late = -300.0;   // the loudest block's mean square, dB
        for (int block = 0; block < 48000 * 2 / 512; ++block)
        {
            runBlock (reverb, in, out);
            in.clear();
            const double energy = windowDb (out, 0, 0, 512);
            if (block < 48000 / 2 / 512)
                early = std::max (early, energy);
            else if (block >= 48000 * 3 / 2 / 512)
                late = std::max (late, energy);
        }
        EXPECT_GT (early, -66.0) << c.type;
        if (c.ringsAfterOneAndAHalfSeconds)
            EXPECT_GT (late, early - 60.0) << c.type;
        else
            EXPECT_LT (late, early - 100.0) << c.type;
    }
}

// After a silence longer than the response the engines rest (they could only
// return zeros); the whole tail still sounds first, and sound arriving later
// is answered as a fresh reverb answers it.
TEST (ReverbResting, TheTailSoundsWholeAndSoundAfterASilenceIsAnsweredAsByAFreshReverb)
{
    KVReverbV1 played, fresh;
    for (auto* reverb : { &played, &fresh })
    {
        reverb->setType (0);   // "Room": 0.95 s, about 45,600 frames at 48 kHz
        reverb->prepareToPlay (48000.0f, 512);
        reverb->setOn (true);
    }
    juce::AudioBuffer<float> in (2, 512), out (2, 512);
    juce::Random random (3);
    for (int b = 0; b < 20; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                in.setSample (c, i, random.nextFloat() * 0.5f - 0.25f);
        runBlock (played, in, out);
    }
    in.clear();
    std::vector<float> tail;
    for (int b = 0; b < 200; ++b)   // 2.1 s of silence
    {
        runBlock (played, in, out);
        tail.push_back (out.getMagnitude (0, 512));
    }
    EXPECT_GT (tail[78], 1e-7f);    // 40,000 frames on, the room still sounds
    EXPECT_EQ (tail.back(), 0.0f);

    const auto later = reverbImpulseAnswer (played, 8, false);
    const auto first = reverbImpulseAnswer (fresh, 8, false);
    EXPECT_GT (*std::max_element (first.begin(), first.end()), 1e-4f);
    EXPECT_LE (largestAnswerDifference (later, first), 1e-6f);
}

// The room-sized and shelved copies of a response are made when a setting
// first needs them; each setting still selects the right processing and the
// lead before the response stays silent.
TEST (ReverbResponseCopies, EachSettingSelectsItsProcessingAndTheLeadStaysSilent)
{
    Scratch folder;
    const int frames = 44100;
    const auto file = writeConstantWave (folder.path().getChildFile ("flat.wav"), frames, 0.5f);
    BiquadFilter low { 2 }, high { 2 };
    low.prepare (RBJFilterType::LowShelf, 44100.0f, 160.0f, 0.5f, 6.0f);
    high.prepare (RBJFilterType::HighShelf, 44100.0f, 5000.0f, 0.5f, 6.0f);

    struct Case { bool lowOn, highOn; float end; };   // the level the constant settles at
    const Case cases[] = { { false, false, 0.5f }, { true, false, 0.998f }, { false, true, 0.5f },
                           { true, true, 0.998f }, { false, true, 0.5f }, { false, false, 0.5f } };
    juce::String error;
    const int lead = 1000;
    auto response = KVIRData::loadUserFile (file, lead, error);
    ASSERT_NE (response, nullptr) << error;
    for (const auto& c : cases)
    {
        response->setFilterStatus (low, c.lowOn, high, c.highOn);
        const auto copy = response->copyProcessed (0);
        ASSERT_EQ (copy.getNumSamples(), lead + frames);
        EXPECT_EQ (copy.getMagnitude (0, lead), 0.0f) << c.lowOn << c.highOn;
        EXPECT_NEAR (copy.getSample (1, lead + frames - 1), c.end, 0.01f) << c.lowOn << c.highOn;
    }

    response->setRoomSize (50);   // sizing fades the response to -24 dB over its start
    response->setFilterStatus (low, false, high, false);
    const auto sized = response->copyProcessed (0);
    EXPECT_EQ (sized.getMagnitude (0, lead), 0.0f);
    EXPECT_NEAR (sized.getSample (0, lead + frames - 1), 0.5f * 0.063095726f, 1e-4f);
}

namespace
{
/** The left wet output, for a click, of a reverb playing at `rate` whose
    bass or treble shelf is switched on at `db` while it plays (neither when
    `db` is 0). A click has the same flat spectrum at every rate, where a
    burst of noise weights each band's frequencies differently at each. */
std::vector<float> shelvedBurst (float rate, bool bass, float db)
{
    KVReverbV1 reverb;
    reverb.setType (1);
    reverb.prepareToPlay (rate, 512);
    juce::AudioBuffer<float> in (2, 512), out (2, 512);
    auto playSilence = [&] (double seconds) {
        in.clear();
        for (int done = 0; done < (int) (seconds * rate); done += 512)
            runBlock (reverb, in, out);
    };
    playSilence (0.1);
    if (db != 0.0f)
    {
        if (bass)
        {
            reverb.setBassGain (db);
            reverb.setBassOn (true);
        }
        else
        {
            reverb.setTrebleGain (db);
            reverb.setTrebleOn (true);
        }
    }
    playSilence (0.25);   // past the switch's crossfade

    std::vector<float> wet;
    for (int done = 0; done < (int) (1.5 * rate); done += 512)
    {
        in.clear();
        if (done == 0)
            for (int c = 0; c < 2; ++c)
                in.setSample (c, 0, 0.5f);
        runBlock (reverb, in, out);
        wet.insert (wet.end(), out.getReadPointer (0), out.getReadPointer (0) + 512);
    }
    return wet;
}

/** The energy of `x` between two frequencies, in dB. */
double bandDb (const std::vector<float>& x, float rate, double low, double high)
{
    int order = 1;
    while ((size_t) 1 << order < x.size())
        ++order;
    const size_t size = (size_t) 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * size, 0.0f);
    std::copy (x.begin(), x.end(), data.begin());
    fft.performFrequencyOnlyForwardTransform (data.data());
    double sum = 0.0;
    for (size_t k = 1; k < size / 2; ++k)
    {
        const double f = (double) k * rate / (double) size;
        if (f >= low && f < high)
            sum += (double) data[k] * data[k];
    }
    return 10.0 * std::log10 (sum + 1e-30);
}
} // namespace

// The rooms are recorded at 44.1 kHz and shaped before they are resampled to
// the host's rate: a shelf turned up while the reverb plays lifts the same
// part of the room's sound at every rate. Each lift is taken against the
// room's middle (800 Hz to 1.2 kHz), which neither shelf moves much: the
// response is normalised after shaping, so the whole room's level moves too.
TEST (ReverbShelves, AShelfLiftsTheRoomAroundItsOwnCornerAtEveryRate)
{
    struct Band { bool bass; double low, high; };
    const Band bands[] = {
        { true, 50.0, 100.0 }, { true, 250.0, 400.0 },
        { false, 2000.0, 3500.0 }, { false, 7000.0, 14000.0 },
    };
    const float db = 12.0f;
    auto lifts = [&] (float rate) {
        const auto flat = shelvedBurst (rate, false, 0.0f);
        const auto bass = shelvedBurst (rate, true, db);
        const auto treble = shelvedBurst (rate, false, db);
        auto lift = [&] (const std::vector<float>& shaped, double low, double high) {
            return bandDb (shaped, rate, low, high) - bandDb (flat, rate, low, high);
        };
        std::vector<double> out;
        for (const auto& b : bands)
        {
            const auto& shaped = b.bass ? bass : treble;
            out.push_back (lift (shaped, b.low, b.high) - lift (shaped, 800.0, 1200.0));
        }
        return out;
    };
    const auto reference = lifts (44100.0f);
    // Each shelf lifts its own end of the spectrum by most of its gain, and
    // much less an octave or so towards the middle.
    EXPECT_GT (reference[0], 6.0);
    EXPECT_LT (reference[1], 4.5);
    EXPECT_LT (reference[2], 4.5);
    EXPECT_GT (reference[3], 6.0);
    for (float rate : { 48000.0f, 96000.0f })
    {
        const auto measured = lifts (rate);
        for (size_t i = 0; i < std::size (bands); ++i)
            EXPECT_NEAR (measured[i], reference[i], 0.3)
                << (bands[i].bass ? "bass" : "treble") << " shelf, " << bands[i].low << " to " << bands[i].high
                << " Hz at " << rate << " Hz";
    }
}

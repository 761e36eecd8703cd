#include "amp/graph/KVMicCab.h"
#include "amp/graph/KVRoomEffect.h"
#include "fx/PartitionedConvolver.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <complex>

#include <chrono>
#include <thread>

namespace
{
    std::unique_ptr<juce::AudioFormatReader> readWav (const void* data, int size)
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (
            wav.createReaderFor (new juce::MemoryInputStream (data, (size_t) size, false), true));
    }

    // Energy of a response in a few octave bands, in dB: a fingerprint of its colour.
    std::vector<double> bandEnergies (const void* data, int size)
    {
        auto reader = readWav (data, size);
        juce::AudioBuffer<float> ir ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&ir, 0, ir.getNumSamples(), 0, true, true);
        std::vector<double> bands;
        for (double f : { 80.0, 160.0, 400.0, 1000.0, 2500.0, 5000.0, 10000.0 })
        {
            std::complex<double> sum = 0.0;
            for (int i = 0; i < ir.getNumSamples(); ++i)
                sum += (double) ir.getSample (0, i) * std::polar (1.0, -2.0 * 3.14159265358979 * f * i / 44100.0);
            bands.push_back (20.0 * std::log10 (std::abs (sum) + 1e-12));
        }
        return bands;
    }

    /** The channel's own left output for white noise, once its response has
        loaded and its fade-in and the engine's crossfade are long over. */
    std::vector<float> noiseThrough (MixableChannel& channel)
    {
        channel.setOn (true);
        juce::Random random (7);
        std::vector<float> inL (512), inR (512), heard;
        int sinceSound = -1;
        for (int block = 0; block < 4000 && heard.size() < 96 * 512; ++block)
        {
            for (int i = 0; i < 512; ++i)
                inL[(size_t) i] = inR[(size_t) i] = 2.0f * random.nextFloat() - 1.0f;
            const float* const in[2] = { inL.data(), inR.data() };
            channel.preprocess (512, in);
            const auto& out = channel.getOutLeft();
            if (sinceSound < 0 && std::any_of (out.begin(), out.begin() + 512, [] (float v) { return v != 0.0f; }))
                sinceSound = 0;
            if (sinceSound >= 0 && ++sinceSound > 100)
                heard.insert (heard.end(), out.begin(), out.begin() + 512);
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return heard;
    }

    /** Energy from 200 Hz to 2 kHz and in two bands above 8 kHz, in dB: how
        much of a signal's top a channel lets through against its body. */
    struct TopOverBody { double upper, highest; };

    TopOverBody topOverBody (const std::vector<float>& x)
    {
        const auto power = listening::powerSpectrum (x);
        const double body = listening::bandDb (power, 44100.0, 200.0, 2000.0);
        return { listening::bandDb (power, 44100.0, 8000.0, 12000.0) - body,
                 listening::bandDb (power, 44100.0, 12000.0, 16000.0) - body };
    }
}

TEST (CabinetResponses, FormatsAndDistinctColours)
{
    const auto& table = AmpCabinet::table();
    ASSERT_EQ (table.size(), 56u);
    std::vector<std::vector<double>> fingerprints;
    for (int entry = 0; entry < 56; ++entry)
    {
        const auto& e = table[(size_t) entry];
        ASSERT_NE (e.data, nullptr) << entry;
        auto reader = readWav (e.data, e.numBytes);
        ASSERT_NE (reader, nullptr) << entry;
        EXPECT_EQ (reader->numChannels, 1u);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->lengthInSamples, entry == 2 * 8 + 4 ? 2866 : 2205) << entry;
        fingerprints.push_back (bandEnergies (e.data, e.numBytes));
    }
    // Every cabinet-and-microphone pair sounds different from every other.
    for (size_t a = 0; a < fingerprints.size(); ++a)
        for (size_t b = a + 1; b < fingerprints.size(); ++b)
        {
            double largest = 0;
            for (size_t k = 0; k < fingerprints[a].size(); ++k)
                largest = std::max (largest, std::abs (fingerprints[a][k] - fingerprints[b][k]));
            EXPECT_GT (largest, 0.5) << a << " and " << b;
        }

    int size = 0;
    const char* room = KVRoomEffect::getImpulse (size);
    auto reader = readWav (room, size);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->lengthInSamples, 22050);
    juce::AudioBuffer<float> stereo (2, 22050);
    reader->read (&stereo, 0, 22050, 0, true, true);
    double cross = 0, left = 0, right = 0;
    for (int i = 0; i < 22050; ++i)
    {
        cross += stereo.getSample (0, i) * stereo.getSample (1, i);
        left += stereo.getSample (0, i) * stereo.getSample (0, i);
        right += stereo.getSample (1, i) * stereo.getSample (1, i);
    }
    EXPECT_LT (std::abs (cross) / std::sqrt (left * right), 0.5);   // decorrelated sides
}

TEST (CabinetSelection, EntryArithmeticLevelsAndReloads)
{
    KVMicCab channel;
    auto& cab = channel.getCabinet();
    EXPECT_EQ (cab.getCurrentIndex(), 1);
    EXPECT_EQ (cab.getCabType(), 0);
    EXPECT_EQ (cab.getMicType(), 1);
    EXPECT_FLOAT_EQ (channel.getLevelTarget(), 2.8183829f);
    EXPECT_EQ (channel.getLevelRampLength(), 440);
    const int loadsAtStart = cab.getConvolver().getLoadCount();
    EXPECT_EQ (loadsAtStart, 1);   // the entry it starts with, only

    struct Case { int cab, mic; int entry; float level; };
    const Case cases[] = {
        { 2, 7, 23, 3.1622777f }, { 9, 7, 55, 2.8183829f }, { 1, 3, 11, 1.9952623f },
        { 5, 0, 40, 1.9952623f }, { 2, 0, 16, 3.1622777f }, { 0, -3, 0, 2.8183829f },
    };
    for (const auto& c : cases)
    {
        cab.setCabMicType (c.cab, c.mic);
        channel.updateLevel();
        EXPECT_EQ (cab.getCurrentIndex(), c.entry) << c.cab << "/" << c.mic;
        EXPECT_FLOAT_EQ (channel.getLevelTarget(), c.level) << c.entry;
    }
    cab.setCabType (9);
    EXPECT_EQ (cab.getCabType(), 6);
    cab.setMicType (-3);
    EXPECT_EQ (cab.getMicType(), 0);

    const int loads = cab.getConvolver().getLoadCount();
    cab.setCabType (6);
    cab.setMicType (0);
    EXPECT_EQ (cab.getConvolver().getLoadCount(), loads);   // the same entry is not loaded twice
    cab.setSampleRate (44100);
    EXPECT_EQ (cab.getConvolver().getLoadCount(), loads);   // nor on an unchanged rate
    cab.setSampleRate (48000);
    EXPECT_EQ (cab.getConvolver().getLoadCount(), loads);   // the preparation rebuilds from the response held

    KVMicCab other;
    other.setSampleRate (48000);
    EXPECT_EQ (other.getLevelRampLength(), 479);

    KVRoomEffect room;
    const int roomLoads = room.getConvolver().getLoadCount();
    room.setSampleRate (48000);
    EXPECT_EQ (room.getConvolver().getLoadCount(), roomLoads);   // nor the room's
}

// A new cabinet's first block, at the rack's default rate or after a rate
// change, convolves with the chosen response at that rate, on every run:
// exactly as an engine prepared at that rate with that response. (A new
// cabinet built the first microphone's response and crossfaded to its own
// over its first 50 ms, wherever no rate change followed.)
TEST (CabinetSelection, TheFirstBlockConvolvesWithTheChosenResponseAtEveryRate)
{
    for (const float rate : { 44100.0f, 48000.0f, 96000.0f })
    {
        SCOPED_TRACE (rate);
        KVMicCab channel;
        auto& cab = channel.getCabinet();
        if (rate != 44100.0f)
        {
            cab.setCabMicType (3, 2);
            cab.setSampleRate (rate);
        }
        // Whatever the loader thread has done meanwhile.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));

        const auto& entry = AmpCabinet::table()[(size_t) cab.getCurrentIndex()];
        ConvolutionProcessor reference (512);
        reference.load (entry.played.getData(), (int) entry.played.getSize());
        reference.prepare ({ (double) rate, 512, 2 });

        for (int block = 0; block < 8; ++block)
        {
            std::vector<float> l[2], r[2];
            for (int k = 0; k < 2; ++k)
            {
                l[k].assign (512, 0.0f);
                r[k].assign (512, 0.0f);
                if (block == 0)
                {
                    l[k][0] = 1.0f;
                    r[k][3] = -0.5f;
                }
            }
            float* const ours[2] = { l[0].data(), r[0].data() };
            float* const theirs[2] = { l[1].data(), r[1].data() };
            cab.process (512, ours);
            reference.process (512, theirs);
            ASSERT_EQ (l[0], l[1]) << "block " << block;
            ASSERT_EQ (r[0], r[1]) << "block " << block;
            if (block == 0)
                EXPECT_GT (std::abs (l[0][20]), 0.0f);
        }
    }
}

TEST (CabinetSelection, ConvolvesOnceTheEngineHasTheResponse)
{
    KVMicCab channel;
    channel.setSampleRate (48000);
    channel.setOn (true);
    std::vector<float> inL (512, 0.0f), inR (512, 0.0f);
    double energy = 0;
    for (int block = 0; block < 400 && energy == 0; ++block)
    {
        std::fill (inL.begin(), inL.end(), 0.0f);
        std::fill (inR.begin(), inR.end(), 0.0f);
        inL[0] = inR[0] = 1.0f;
        const float* const in[2] = { inL.data(), inR.data() };
        channel.preprocess (512, in);
        std::vector<float> l (512, 0.0f), r (512, 0.0f);
        float* const mix[2] = { l.data(), r.data() };
        channel.process (512, mix);
        for (float v : l)
            energy += (double) v * v;
        if (energy == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    EXPECT_GT (energy, 0.0);
    EXPECT_GT (channel.getCabinet().getConvolver().getCurrentIRSize(), 2000);
}

TEST (CabinetSelection, PanPolarityAndLevelWhenSettled)
{
    KVMicCab channel;
    channel.setOn (true);
    channel.setPan (100.0f);      // left silent
    channel.setInverted (true);
    std::vector<float> inL (512), inR (512), mixL (512), mixR (512);
    std::vector<float> before;
    bool heard = false;
    for (int block = 0; block < 600 && ! heard; ++block)
    {
        for (int i = 0; i < 512; ++i)
            inL[(size_t) i] = inR[(size_t) i] = (float) std::sin (0.05 * (block * 512 + i));
        const float* const in[2] = { inL.data(), inR.data() };
        channel.preprocess (512, in);
        before = channel.getOutRight();
        std::fill (mixL.begin(), mixL.end(), 0.0f);
        std::fill (mixR.begin(), mixR.end(), 0.0f);
        float* const mix[2] = { mixL.data(), mixR.data() };
        channel.process (512, mix);
        // Once every ramp has settled (fade-in, pan, polarity, level) and the
        // response is in, the settled path applies: nothing on the left, the
        // right negated at the entry's level.
        heard = block > 20 && before[100] != 0.0f;
        if (! heard)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    ASSERT_TRUE (heard);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (mixL[(size_t) i], 0.0f);
        ASSERT_FLOAT_EQ (mixR[(size_t) i], -2.8183829f * before[(size_t) i]);
    }
}

namespace
{
    constexpr int roomTestFrames = 96 * 512;   // whole blocks at every size tried

    std::vector<float> roomTestNoise (int channel)
    {
        juce::Random random (5);
        std::vector<float> x ((size_t) roomTestFrames);
        for (int i = 0; i < roomTestFrames; ++i)
        {
            const float l = random.nextFloat() - 0.5f, r = random.nextFloat() - 0.5f;
            x[(size_t) i] = channel == 0 ? l : r;
        }
        return x;
    }

    /** The noise through a room channel prepared at 48 kHz for the host's
        block size and run in blocks of that size: left, then right. */
    std::vector<float> roomAtHostBlock (int hostBlock, int& engineBlock)
    {
        KVRoomEffect room;
        room.setHostBlockSize (hostBlock);
        room.setSampleRate (48000.0f);
        room.setOn (true);
        engineBlock = room.getConvolver().getEngineBlockSize();
        const auto n = (size_t) hostBlock;
        std::vector<float> inL (n), inR (n), outL (n), outR (n);
        auto runBlock = [&]
        {
            const float* const in[2] = { inL.data(), inR.data() };
            room.preprocess (hostBlock, in);
            std::fill (outL.begin(), outL.end(), 0.0f);
            std::fill (outR.begin(), outR.end(), 0.0f);
            float* const mix[2] = { outL.data(), outR.data() };
            room.process (hostBlock, mix);
        };
        // The engine takes each response it was given in the background (the
        // preparations above give it several): run silence until it has the
        // room's and a while after, so that no later one crossfades in while
        // the noise plays, and the channel's fade-in is over.
        for (int i = 0; i < 2000 && room.getConvolver().getCurrentIRSize() < 20000; ++i)
        {
            runBlock();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        for (int i = 0; i < 300; ++i)
        {
            runBlock();
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        room.reset();

        const auto noiseL = roomTestNoise (0), noiseR = roomTestNoise (1);
        std::vector<float> left, right;
        for (int at = 0; at < roomTestFrames; at += hostBlock)
        {
            std::copy_n (noiseL.begin() + at, n, inL.begin());
            std::copy_n (noiseR.begin() + at, n, inR.begin());
            runBlock();
            left.insert (left.end(), outL.begin(), outL.end());
            right.insert (right.end(), outR.begin(), outR.end());
        }
        left.insert (left.end(), right.begin(), right.end());
        return left;
    }

    /** The noise convolved with the room's response as it reads. */
    std::vector<float> roomAsItReads()
    {
        int size = 0;
        const char* data = KVRoomEffect::getImpulse (size);
        auto reader = readWav (data, size);
        juce::AudioBuffer<float> ir ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&ir, 0, ir.getNumSamples(), 0, true, true);
        // The room's engine scales its loudest channel to an energy of
        // 1 / 64 at the response's own rate and brings it to the engine's
        // rate at that level.
        const auto response = PartitionedConvolver::prepareResponse (ir, reader->sampleRate, 48000.0);
        PartitionedConvolver exact (response);
        auto left = roomTestNoise (0), right = roomTestNoise (1);
        float* io[2] = { left.data(), right.data() };
        exact.process (io, io, 2, roomTestFrames);
        left.insert (left.end(), right.begin(), right.end());
        return left;
    }
}

TEST (CabinetSelection, AtEveryHostBlockSizeTheRoomPlaysItsResponse)
{
    // At a live interface's 32 or 64 frames the engine must not transform a
    // 512-frame partition on every call (that was most of a small block's
    // cost): it is sized for the host's blocks. Whatever its layout, both
    // channels of the room are the noise convolved with the room's response.
    const auto expected = roomAsItReads();
    for (int block : { 32, 64, 512 })
    {
        int engineBlock = 0;
        const auto output = roomAtHostBlock (block, engineBlock);
        EXPECT_EQ (engineBlock, block);
        double peak = 0.0, worst = 0.0;
        for (size_t i = 0; i < output.size(); ++i)
        {
            peak = std::max (peak, (double) std::abs (expected[i]));
            worst = std::max (worst, (double) std::abs (output[i] - expected[i]));
        }
        ASSERT_GT (peak, 0.01);
        EXPECT_LT (worst / peak, 1.0e-3) << "blocks of " << block;
    }
}

TEST (CabinetResponses, TheRoomMicrophoneHearsTheSpeakerAsTheCloseOnesDo)
{
    // The room channel takes the head's bare output, as the microphone
    // channels do: its response must hold the speaker's roll-off too, or the
    // room adds a fizz above 8 kHz that no close microphone lets through.
    KVRoomEffect room;
    room.setSampleRate (44100);
    const auto roomTop = topOverBody (noiseThrough (room));

    std::vector<double> upper, highest;
    for (int mic = 0; mic < AmpCabinet::numMicrophones; ++mic)
    {
        KVMicCab close;
        close.getCabinet().setCabMicType (0, mic);
        close.updateLevel();
        const auto top = topOverBody (noiseThrough (close));
        upper.push_back (top.upper);
        highest.push_back (top.highest);
    }
    std::sort (upper.begin(), upper.end());
    std::sort (highest.begin(), highest.end());
    // No brighter than a typical close microphone on the default cabinet: a
    // room microphone hears the speaker off axis and through the air.
    const size_t typical = upper.size() / 2;
    EXPECT_LT (roomTop.upper, upper[typical]) << "8-12 kHz against 0.2-2 kHz; close microphones " << upper.front() << " to " << upper.back();
    EXPECT_LT (roomTop.highest, highest[typical]) << "12-16 kHz against 0.2-2 kHz; close microphones " << highest.front() << " to " << highest.back();
}

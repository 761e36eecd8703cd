// The amplifier rack: its start-up state, the dry pass-through while off,
// the crossfade against the dry signal, the channel mix with the rack's pan
// and volume, the meters and a change of rate.

#include "amp/graph/KVGuitarAmpModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
struct Stereo
{
    std::vector<float> left, right;

    explicit Stereo (int n, unsigned seed = 1) : left ((size_t) n), right ((size_t) n)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        for (int i = 0; i < n; ++i)
        {
            left[(size_t) i] = dist (rng);
            right[(size_t) i] = dist (rng);
        }
    }
    int size() const { return (int) left.size(); }
};

/** Runs the rack over the whole signal in host blocks of `block` samples. */
void run (KVAmpModule& rack, Stereo& s, int block = 512)
{
    for (int at = 0; at < s.size(); at += block)
    {
        float* const io[2] = { s.left.data() + at, s.right.data() + at };
        rack.process (std::min (block, s.size() - at), io);
    }
}

Stereo silence (int n)
{
    Stereo s (n);
    std::fill (s.left.begin(), s.left.end(), 0.0f);
    std::fill (s.right.begin(), s.right.end(), 0.0f);
    return s;
}

/** A rack that is on and settled with only the direct channel sounding:
    its output is the input one sample late, times pan and volume. */
void settleWithDirectOnly (KVAmpModule& rack)
{
    rack.getMicCab (0).setOn (false);
    rack.getChannel (KVAmpModule::diChannel).setOn (true);
    rack.setEnabled (true);
    Stereo warm (44100);
    run (rack, warm);
}
} // namespace

TEST (AmpRack, StartsOffWithTheFirstHeadAndOnlyTheFirstMicrophone)
{
    KVGuitarAmpModule rack (nullptr, nullptr);
    EXPECT_FALSE (rack.isEnabled());
    EXPECT_EQ (rack.getAmpType(), -1);
    EXPECT_EQ (rack.getHeads().getActiveIndex(), 0);
    EXPECT_EQ (rack.getHeads().getNumNodes(), KVAmpModule::numHeads);
    EXPECT_EQ (rack.getFadeLength(), 17640);
    const bool expectedOn[] = { true, false, false, false };
    for (int c = 0; c < KVAmpModule::numChannels; ++c)
        EXPECT_EQ (rack.getChannel (c).isOn(), expectedOn[c]) << c;
    EXPECT_EQ (KVAmpModule::ampTypeStrings_.size(), 6);
    EXPECT_EQ (KVAmpModule::ampTypeStrings_[5], "Mesa Double");
}

TEST (AmpRack, OffPassesTheSignalBitForBitInAnyBlockSize)
{
    for (int block : { 1, 100, 512, 1000, 4096 })
    {
        KVGuitarAmpModule rack (nullptr, nullptr);
        Stereo in (9000, (unsigned) block), out = in;
        run (rack, out, block);
        EXPECT_EQ (out.left, in.left) << block;
        EXPECT_EQ (out.right, in.right) << block;
    }
}

TEST (AmpRack, AllChannelsOffGiveSilenceOnceTheFadeIsOver)
{
    KVGuitarAmpModule rack (nullptr, nullptr);
    rack.getMicCab (0).setOn (false);
    rack.setEnabled (true);
    Stereo s (30000);
    run (rack, s);
    EXPECT_FALSE (rack.isFading());
    for (int i = 17640 + 512; i < s.size(); ++i)
        ASSERT_EQ (s.left[(size_t) i], 0.0f) << i;
}

TEST (AmpRack, SwitchingOffFadesLinearlyBackToTheDrySignal)
{
    KVGuitarAmpModule rack (nullptr, nullptr);
    settleWithDirectOnly (rack);
    rack.getChannel (KVAmpModule::diChannel).setOn (false);
    Stereo quiet (44100);
    run (rack, quiet);

    rack.setEnabled (false);
    Stereo in (20000, 7), out = in;
    run (rack, out);
    // The rack itself is silent, so what is heard is the dry signal rising.
    for (int i : { 0, 4410, 8820, 13230, 17000 })
        EXPECT_NEAR (out.left[(size_t) i], in.left[(size_t) i] * (float) i / 17640.0f, 1.0e-4f) << i;
    for (int i = 17640; i < out.size(); ++i)
        ASSERT_EQ (out.left[(size_t) i], in.left[(size_t) i]) << i;
}

TEST (AmpRack, MixAppliesTheRackPanAndVolume)
{
    struct Case { float pan, master, left, right; };
    const Case cases[] = {
        { 0.0f, 1.0f, 1.0f, 1.0f },
        { 100.0f, 1.0f, 0.0f, 1.0f },
        { -50.0f, 1.0f, 1.0f, 0.5f },
        { 0.0f, 2.0f, 2.0f, 2.0f },
        { 0.0f, 5.0f, 2.0f, 2.0f },     // clamped to the upper limit
        { 0.0f, -1.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        KVGuitarAmpModule rack (nullptr, nullptr);
        rack.setPan (c.pan);
        rack.adjustVolume (c.master);
        settleWithDirectOnly (rack);
        Stereo in (2048, 3), out = in;
        run (rack, out);
        for (int i = 1; i < out.size(); ++i)
        {
            ASSERT_NEAR (out.left[(size_t) i], in.left[(size_t) i - 1] * c.left, 1.0e-6f) << c.pan << " " << c.master;
            ASSERT_NEAR (out.right[(size_t) i], in.right[(size_t) i - 1] * c.right, 1.0e-6f) << c.pan << " " << c.master;
        }
    }
}

TEST (AmpRack, MicrophoneChannelSoundsThroughTheCabinet)
{
    KVGuitarAmpModule rack (nullptr, nullptr);
    rack.setEnabled (true);
    Stereo s (44100);
    run (rack, s);
    double energy = 0.0;
    bool differs = false;
    const Stereo in (44100);
    for (int i = 22050; i < s.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (s.left[(size_t) i]));
        energy += (double) s.left[(size_t) i] * s.left[(size_t) i];
        differs = differs || s.left[(size_t) i] != in.left[(size_t) i];
    }
    EXPECT_GT (energy, 1.0);
    EXPECT_TRUE (differs);
}

TEST (AmpRack, MetersReadSilenceAndFullScale)
{
    KVGuitarAmpModule rack (nullptr, nullptr);
    rack.meteringOn = true;
    Stereo s = silence (4410);
    run (rack, s);
    EXPECT_FLOAT_EQ (rack.getReading (0), -70.0f);

    Stereo sine (4410);
    for (int i = 0; i < sine.size(); ++i)
        sine.left[(size_t) i] = sine.right[(size_t) i] = (float) std::sin (2.0 * M_PI * 441.0 * i / 44100.0);
    run (rack, sine);
    EXPECT_NEAR (rack.getReading (0), 0.0f, 0.01f);
    EXPECT_NEAR (rack.getReading (1), 0.0f, 0.01f);
    // Off: the output readings are not updated.
    EXPECT_FLOAT_EQ (rack.getReading (2), -70.0f);
}

TEST (AmpRack, NewRateRetimesTheRackAndCancelsItsFade)
{
    KVGuitarAmpModule rack (nullptr, nullptr);
    rack.setEnabled (true);
    Stereo s (1024);
    run (rack, s);
    ASSERT_TRUE (rack.isFading());
    rack.setSampleRate (44100.0f);
    EXPECT_TRUE (rack.isFading());     // the same rate changes nothing
    rack.setSampleRate (48000.0f);
    EXPECT_FALSE (rack.isFading());
    EXPECT_EQ (rack.getFadeLength(), 19200);
    EXPECT_EQ (rack.window, 960);
    EXPECT_EQ (rack.getHeads().getNode (0)->getSampleRate(), 48000.0f);
    EXPECT_EQ (rack.getHeads().getNode (3)->getSampleRate(), 48000.0f);
    EXPECT_EQ (rack.getDirectChannel().getDelayLine().getSampleRate(), 48000.0f);
}

TEST (AmpRack, DirectChannelDelayHasRoomAtEveryRate)
{
    // The longest delay the mixer offers (5 ms), and a request far beyond
    // it, at both engine rates: the ring is never written past its storage.
    for (float fs : { 44100.0f, 48000.0f })
        for (float seconds : { 0.005f, 10.0f })
        {
            KVGuitarAmpModule rack (nullptr, nullptr);
            rack.setSampleRate (fs);
            rack.getDirectChannel().setDelaySeconds (seconds);
            settleWithDirectOnly (rack);
            const int delay = rack.getDirectChannel().getDelayLine().getDelaySamples();
            if (seconds < 1.0f)
            {
                EXPECT_EQ (delay, (int) (fs * seconds)) << fs;
            }
            EXPECT_LE (delay, rack.getDirectChannel().getDelayLine().getActualSize()) << fs << " " << seconds;
            Stereo in (4096, 9), out = in;
            run (rack, out);
            for (int i = delay; i < out.size(); i += 97)
                ASSERT_FLOAT_EQ (out.left[(size_t) i], in.left[(size_t) (i - delay)]) << fs << " " << seconds;
        }
}

TEST (AmpRack, TheDryLevelHoldsWhileOffAndOnTheDrySideOfBothFades)
{
    // An instrument that feeds the rack hot plays its direct signal lower:
    // the dry side is at that level while the rack is off, and it fades from
    // and back to that level, never to the level the rack is fed.
    constexpr float level = 0.316f;
    KVGuitarAmpModule rack (nullptr, nullptr);
    rack.setDirectLevel (level);
    rack.getMicCab (0).setOn (false);   // the rack itself is silent

    Stereo in (20000, 5), out = in;
    run (rack, out);
    for (int i = 0; i < out.size(); ++i)
    {
        ASSERT_FLOAT_EQ (out.left[(size_t) i], in.left[(size_t) i] * level) << "off, " << i;
        ASSERT_FLOAT_EQ (out.right[(size_t) i], in.right[(size_t) i] * level) << "off, " << i;
    }

    rack.setEnabled (true);
    Stereo falling (20000, 6), fadedOut = falling;
    run (rack, fadedOut);
    for (int i : { 0, 4410, 8820, 13230, 17000 })
        EXPECT_NEAR (fadedOut.left[(size_t) i], falling.left[(size_t) i] * level * (1.0f - (float) i / 17640.0f), 1.0e-4f)
            << "switching on, " << i;

    rack.setEnabled (false);
    Stereo rising (20000, 7), fadedIn = rising;
    run (rack, fadedIn);
    for (int i : { 0, 4410, 8820, 13230, 17000 })
        EXPECT_NEAR (fadedIn.left[(size_t) i], rising.left[(size_t) i] * level * (float) i / 17640.0f, 1.0e-4f)
            << "switching off, " << i;
    for (int i = 17640; i < fadedIn.size(); ++i)
        ASSERT_FLOAT_EQ (fadedIn.left[(size_t) i], rising.left[(size_t) i] * level) << i;
}

TEST (AmpRack, TheDirectChannelCarriesTheGuitarAtItsOwnLevel)
{
    // An instrument that feeds the rack hot plays its direct signal lower
    // and pads its DI down further: the direct channel is the rack's input
    // at the DI's level one sample late, times the channel's gain, whatever
    // the dry level is.
    constexpr float dryLevel = 0.316f, diLevel = 0.1f;
    for (float gain : { 1.0f, 0.5f })
    {
        KVGuitarAmpModule rack (nullptr, nullptr);
        rack.getDirectChannel().setInputLevel (diLevel);
        rack.setDirectLevel (dryLevel);
        rack.getChannel (KVAmpModule::diChannel).adjustVolume (gain);
        settleWithDirectOnly (rack);
        Stereo in (2048, 4), out = in;
        run (rack, out);
        for (int i = 1; i < out.size(); ++i)
        {
            ASSERT_NEAR (out.left[(size_t) i], in.left[(size_t) i - 1] * diLevel * gain, 1.0e-6f) << gain << " " << i;
            ASSERT_NEAR (out.right[(size_t) i], in.right[(size_t) i - 1] * diLevel * gain, 1.0e-6f) << gain << " " << i;
        }
    }
}

// The amplifier's building blocks allocate nothing while they process, also
// while they switch, fade, glide, change delay length or take over a new
// limiter table: every operator new of this executable is counted while the
// test counts.

#include "amp/graph/AlgebraicClipModel.h"
#include "amp/graph/CMModel.h"
#include "amp/graph/KVDI.h"
#include "amp/double/KVGuitarAmpDouble.h"
#include "amp/heads/KVGuitarAmpTriple.h"
#include "amp/heads/KVGuitarAmpModels.h"
#include "amp/graph/KVMicCab.h"
#include "amp/graph/KVOverSamplingProcessor.h"
#include "amp/graph/MultiBandDist.h"
#include "amp/graph/SwitchableAmpProcessor.h"
#include "amp/graph/SwitchableNodes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "support/CountingAllocator.h"

namespace
{
struct Stereo
{
    std::vector<float> l = std::vector<float> (512, 0.1f), r = std::vector<float> (512, -0.1f);
    float* ptrs[2] { l.data(), r.data() };
    float* const* ch() { return ptrs; }
};

/** Blocks of a loud low note, so that the heads' limiters work. */
struct LoudNote
{
    std::vector<float> l = std::vector<float> (512, 0.0f), r = std::vector<float> (512, 0.0f);
    float* ptrs[2] { l.data(), r.data() };
    long frame = 0;

    float* const* next (float rate)
    {
        for (int i = 0; i < 512; ++i, ++frame)
            l[(size_t) i] = r[(size_t) i] = (float) (0.8 * std::sin (2.0 * M_PI * 110.0 * (double) frame / rate));
        return ptrs;
    }
};
}

TEST (AmpAudioThread, ProcessingSwitchingAndGlidingAllocateNothing)
{
    {
        const CountAllocations counting;
        std::vector<float> probe (10);
        EXPECT_EQ (allocations.load(), 1) << "the counter sees allocations";
    }

    KVAmpFilter lowA, lowB;
    lowA.createLPF (44100, 2000, 1, 4);
    lowB.setupRBJ (KVAmpFilter::peak, 44100, 800, 1, 6);
    SwitchableNodes heads ({ &lowA, &lowB });
    heads.setActiveNode (0);

    struct Chain : SwitchableAmpProcessor
    {
        explicit Chain (AmpProcessor* child) { addSubProcessor (child); }
    } chain (&heads);

    AlgebraicClipModel low (0.3f), mid (0.6f);
    MultiBandDist bands;
    bands.addBandCompressor (&low, 20, 500);
    bands.addBandCompressor (&mid, 500, 20000);
    KVOverSamplingProcessor oversampler (&bands);

    CMModel limiter (-6.0f);
    KVDI direct;
    direct.setSampleRate (48000);
    KVMicCab mic;
    mic.setSampleRate (48000);
    Stereo audio, dry;

    for (int block = 0; block < 60; ++block)
    {
        // The parameter side, outside the count: knob moves, switches, a new table.
        if (block % 10 == 0)
        {
            chain.setEnabled (block % 20 == 0);
            heads.setActiveNode ((block / 10) % 2);
            lowA.changeFreq (1000.0f + 100.0f * (float) block);
            limiter.setThreshold (-3.0f - (float) (block % 7));
            direct.setDelaySeconds (0.001f * (float) (block % 5));
            direct.setOn (block % 20 == 0);
            mic.setOn (block % 30 == 0);
            mic.getCabinet().setMicType (block % 8);
            mic.updateLevel();
        }
        const CountAllocations counting;
        chain.process (512, audio.ch());
        oversampler.process (512, audio.ch());
        limiter.process (512, audio.ch());
        const float* const input[2] = { dry.l.data(), dry.r.data() };
        direct.preprocess (512, input);
        direct.process (512, audio.ch());
        mic.preprocess (512, input);
        mic.process (512, audio.ch());
        ASSERT_EQ (allocations.load(), 0) << "block " << block;
    }
}

TEST (AmpAudioThread, DoubleHeadAllocatesNothingWhileItPlaysSwitchesAndTurnsKnobs)
{
    KVGuitarAmpDouble head;
    Stereo s;
    for (int i = 0; i < 4; ++i)
        head.process (512, s.ch());
    const CountAllocations counting;
    for (int block = 0; block < 70; ++block)
    {
        if (block == 5)
            head.setChannel (1);
        if (block == 15)
            head.setMode (1, 2);
        if (block == 20)
            head.setKnob (1, KVGuitarAmpDouble::mid, 2.0f);
        if (block == 30)
            head.setChannel (0);
        if (block == 45)
            head.setMode (0, 1);
        if (block == 55)
        {
            head.setMode (0, 0);
            head.setKnob (0, KVGuitarAmpDouble::treble, 9.0f);
            head.setKnob (0, KVGuitarAmpDouble::gain, 3.0f);
        }
        head.process (512, s.ch());
        head.process (300, s.l.data());
    }
    EXPECT_EQ (allocations.load(), 0);
}

TEST (AmpAudioThread, TripleHeadAllocatesNothingWhileItPlaysSwitchesAndTurnsKnobs)
{
    using P = KVGuitarAmpTriple::ParamIndex;
    KVGuitarAmpTriple head;
    Stereo s;
    for (int i = 0; i < 4; ++i)
        head.process (512, s.ch());
    const CountAllocations counting;
    for (int block = 0; block < 60; ++block)
    {
        if (block == 5)
            head.setParam (P::channel, 0.0f);
        if (block == 15)
            head.setParam (P::ch1Mode, 0.0f);
        if (block == 25)
            head.setParam (P::ch3Mode, 7.0f);
        if (block == 30)
            head.setParam (P::channel, 2.0f);
        if (block == 35)
        {
            head.setParam (P::ch3Gain, 3.0f);
            head.setParam (P::ch3Presence, 9.0f);
            head.setParam (P::ch1Middle, 1.0f);
        }
        head.process (512, s.ch());
        head.process (300, s.l.data());
    }
    EXPECT_EQ (allocations.load(), 0);
}

TEST (AmpAudioThread, TheRackAllocatesNothingWithAnyHeadPedalOrChannel)
{
    KVGuitarAmpModule rack (nullptr, nullptr);
    auto& m = rack.getModels();
    rack.setEnabled (true);
    for (auto& board : m.pedalBoards)
        board.setEnabled (true);
    m.ampJC120.setChorusEnabled (1);
    m.ampJC120.setDistortion (5.0f);
    for (int c = 0; c < KVAmpModule::numChannels; ++c)
        rack.getChannel (c).setOn (true);
    m.ampDouble.prepareChannels();   // as the processor's preparation builds it
    Stereo s;
    for (int head = 0; head < KVAmpModule::numHeads; ++head)
    {
        // The limiter heads' tables, as the parameter side makes them when it
        // chooses one (the double head plays here without its triode tables).
        if (head != KVGuitarAmpModule::Models::doubleHeadIndex)
            rack.getHeads().getNode (head)->wantTables();
        rack.selectHead (head);
        rack.getPedalModule().setPedalType (head % KVGuitarPedalModule::numPedals);
        const CountAllocations counting;
        for (int k = 0; k < 40; ++k)
        {
            if (k == 10)
            {
                m.amp57D.gain.setValue (12.0f);
                m.ampJCM800.volume.setValue (10.0f);
                m.ampJCM800.postEQ.setEnabled (true);
                m.ampTriple.setParam (KVGuitarAmpTriple::channel, 1.0f);
                m.ampTwin.setBright (true);
                m.ampJC120.setChorusSpeed (10.0f);
                rack.setPan (50.0f);
                rack.adjustVolume (1.5f);
                rack.getChannel (KVAmpModule::roomChannel).setOn (false);
            }
            rack.process (512, s.ch());
        }
        EXPECT_EQ (allocations.load(), 0) << "head " << head;
    }
}

// A rack prepared while the double head is not chosen leaves it unbuilt;
// chosen while the host plays, the head is built where its tables are asked
// for (the build worker) before it reports ready, at the rate the rack was
// prepared at, the rack's default rate included: the switch's blocks build
// and allocate nothing.
TEST (AmpAudioThread, TheDoubleHeadChosenAfterPreparationIsBuiltBeforeItsFirstBlock)
{
    for (float rate : { 44100.0f, 48000.0f })
    {
        SCOPED_TRACE (rate);
        KVGuitarAmpModule rack (nullptr, nullptr);
        auto& head = rack.getModels().ampDouble;
        rack.setEnabled (true);
        rack.setSampleRate (rate);
        head.prepareWhenChosen();   // as the processor's preparation
        Stereo s;
        for (int k = 0; k < 4; ++k)
            rack.process (512, s.ch());

        std::thread worker ([&head] { head.wantTables(); });
        worker.join();
        for (int waited = 0; ! head.isReadyToPlay() && waited < 20000; waited += 5)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        rack.selectHeadWhenReady (KVGuitarAmpModule::Models::doubleHeadIndex);

        const CountAllocations counting;
        for (int k = 0; k < 20; ++k)
            rack.process (512, s.ch());
        EXPECT_EQ (rack.getAmpType(), KVGuitarAmpModule::Models::doubleHeadIndex);
        EXPECT_EQ (allocations.load(), 0);
    }
}

// A rack prepared with one head playing; another head chosen live starts only
// once the build worker has made its tables (until then the rack plays on and
// its blocks make nothing), and its blocks then allocate nothing.
TEST (AmpAudioThread, ALimiterHeadChosenLiveWaitsForItsTablesAndThenAllocatesNothing)
{
    for (float rate : { 44100.0f, 48000.0f })
        for (int target = 0; target < KVGuitarAmpModule::Models::doubleHeadIndex; ++target)
        {
            SCOPED_TRACE (std::string (KVAmpModule::ampTypeStrings_[target].toRawUTF8()) + " at " + std::to_string ((int) rate));
            KVGuitarAmpModule rack (nullptr, nullptr);
            rack.setEnabled (true);
            rack.setSampleRate (rate);
            const int start = target == 0 ? 1 : 0;
            rack.getHeads().getNode (start)->wantTables();
            rack.selectHead (start);
            LoudNote audio;
            for (int k = 0; k < 4; ++k)
                rack.process (512, audio.next (rate));

            auto& head = *rack.getHeads().getNode (target);
            ASSERT_FALSE (head.isReadyToPlay());
            rack.selectHeadWhenReady (target);
            for (int k = 0; k < 8; ++k)
                rack.process (512, audio.next (rate));
            EXPECT_EQ (rack.getAmpType(), start) << "the rack plays on until the head's tables are there";
            EXPECT_FALSE (head.isReadyToPlay()) << "the audio thread made no table";

            std::thread worker ([&head] { head.wantTables(); });
            worker.join();
            ASSERT_TRUE (head.isReadyToPlay());

            const CountAllocations counting;
            for (int k = 0; k < 20; ++k)
                rack.process (512, audio.next (rate));
            EXPECT_EQ (rack.getAmpType(), target);
            EXPECT_EQ (allocations.load(), 0);
            EXPECT_EQ (frees.load(), 0);
        }
}

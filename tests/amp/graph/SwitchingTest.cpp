#include "amp/graph/SwitchableAmpProcessor.h"
#include "amp/graph/SwitchableNodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace
{
    /** Adds a constant, records frame sizes and resets. */
    struct Offset : AmpProcessor
    {
        explicit Offset (float v) : value (v) {}
        using AmpProcessor::process;
        void process (int n, float* x) override { frames.push_back (n); for (int i = 0; i < n; ++i) x[i] += value; }
        void process (int n, float* const* ch) override
        {
            frames.push_back (n);
            for (int i = 0; i < n; ++i) { ch[0][i] += value; ch[1][i] += value; }
        }
        void reset() override { ++resets; }
        float value;
        std::vector<int> frames;
        int resets = 0;
    };

    struct Chain : SwitchableAmpProcessor
    {
        explicit Chain (AmpProcessor* child) { addSubProcessor (child); }
    };

    /** Runs blocks of silence and returns the left output. */
    std::vector<float> run (AmpProcessor& node, int blocks, int blockSize)
    {
        std::vector<float> all;
        std::vector<float> l ((size_t) blockSize), r ((size_t) blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            std::fill (l.begin(), l.end(), 0.0f);
            std::fill (r.begin(), r.end(), 0.0f);
            float* const ch[2] = { l.data(), r.data() };
            node.process (blockSize, ch);
            all.insert (all.end(), l.begin(), l.end());
        }
        return all;
    }
}

TEST (SwitchableChain, FramesFadesAndTheOneReset)
{
    Offset content (1.0f);
    Chain chain (&content);
    chain.setEnabled (true);
    std::vector<float> l (1300, 0.0f), r (1300, 0.0f);
    float* const ch[2] = { l.data(), r.data() };
    chain.process (1300, ch);
    EXPECT_EQ (content.frames, (std::vector<int> { 512, 512, 276 }));
    EXPECT_EQ (l[0], 0.0f);                          // dry at the start of the fade
    EXPECT_FLOAT_EQ (l[1000], 1000.0f / 4409.0f);    // processed share rises linearly

    struct Case { float rate; int fadeSamples; };
    for (const auto& c : { Case { 44100, 4410 }, Case { 48000, 4800 } })
    {
        Offset inner (1.0f);
        Chain fading (&inner);
        fading.setSampleRate (c.rate);
        fading.setEnabled (true);
        const auto out = run (fading, 12, 512);
        EXPECT_LT (out[(size_t) c.fadeSamples - 2], 1.0f) << c.rate;
        EXPECT_EQ (out[(size_t) c.fadeSamples - 1], 1.0f) << c.rate;
        EXPECT_EQ (out.back(), 1.0f);

        // Off: the reset runs once, in the frame after the fade has ended.
        fading.setEnabled (false);
        const int framesToEnd = (c.fadeSamples + 511) / 512;
        run (fading, framesToEnd, 512);
        EXPECT_EQ (inner.resets, 0) << c.rate;
        const auto dry = run (fading, 1, 512);
        EXPECT_EQ (inner.resets, 1);
        EXPECT_EQ (dry[0], 0.0f);
        run (fading, 5, 512);
        EXPECT_EQ (inner.resets, 1);
    }
}

TEST (SwitchableNodes, SwitchTimelineWith512FrameBlocks)
{
    Offset a (1.0f), b (2.0f);
    SwitchableNodes set ({ &a, &b });
    EXPECT_EQ (run (set, 1, 16)[5], 0.0f);   // nothing active: unchanged

    set.setActiveNode (0);                     // first selection: immediate, no reset
    EXPECT_EQ (run (set, 1, 512)[0], 1.0f);
    EXPECT_FALSE (set.isSwitching());
    EXPECT_EQ (a.resets + b.resets, 0);

    set.setActiveNode (1);
    const auto out = run (set, 20, 512);
    // Pre-roll: A alone for 4410 samples while B runs on a copy.
    for (int i = 0; i < 4410; ++i)
        ASSERT_EQ (out[(size_t) i], 1.0f) << i;
    EXPECT_EQ (b.frames.size(), 20u);
    EXPECT_EQ (a.frames.size(), 1u + 18u);   // 8820 samples of switch span 18 blocks, then A stops
    // The crossfade starts at sample 314 of the ninth block.
    EXPECT_EQ (4410 - 8 * 512, 314);
    EXPECT_FLOAT_EQ (out[4410 + 1], 1.0f + 1.0f / 4409.0f);
    EXPECT_EQ (out[8820 - 1], 2.0f);
    EXPECT_EQ (out.back(), 2.0f);
    EXPECT_EQ (a.resets, 1);   // once, on the first idle block
    EXPECT_EQ (b.resets, 0);

    // Bad index while a node is active: rejected, nothing changes.
    EXPECT_THROW (set.setActiveNode (2), std::out_of_range);
    EXPECT_THROW (set.setActiveNode (-1), std::out_of_range);
    EXPECT_EQ (set.getActiveIndex(), 1);
    EXPECT_EQ (run (set, 1, 64)[0], 2.0f);
}

TEST (SwitchableNodes, PreRollEndingOnABlockBoundaryAndRateChanges)
{
    Offset a (1.0f), b (2.0f);
    SwitchableNodes set ({ &a, &b });
    set.setSampleRate (48000);
    set.setActiveNode (0);
    run (set, 1, 480);
    set.setActiveNode (1);
    const auto out = run (set, 22, 480);   // 4800 = 10 x 480
    EXPECT_EQ (out[4799], 1.0f);
    EXPECT_EQ (out[4800], 1.0f);           // the crossfade starts with the next block, at 0
    EXPECT_FLOAT_EQ (out[4801], 1.0f + 1.0f / 4799.0f);
    EXPECT_EQ (out[9599], 2.0f);
}

TEST (SwitchableNodes, AResetPlaysTheNodeAskedForFromTheNextBlockWithoutASwitch)
{
    // A host that prepares the rack again and restores a project before its
    // first block: the head the project chose plays from the first sample,
    // whether it was asked for before the reset or its switch had begun.
    for (const int blocksIntoSwitch : { 0, 3 })
    {
        SCOPED_TRACE (blocksIntoSwitch);
        Offset a (1.0f), b (2.0f);
        SwitchableNodes set ({ &a, &b });
        set.setActiveNode (0);
        run (set, 2, 512);
        set.setActiveNode (1);
        run (set, blocksIntoSwitch, 512);
        set.reset();
        const auto out = run (set, 2, 512);
        EXPECT_FALSE (set.isSwitching());
        EXPECT_EQ (*std::min_element (out.begin(), out.end()), 2.0f);
        EXPECT_EQ (*std::max_element (out.begin(), out.end()), 2.0f);
    }
}

TEST (SwitchableNodes, RequestsFromAnotherThreadNeverTearASwitch)
{
    Offset a (1.0f), b (2.0f), c (3.0f);
    SwitchableNodes set ({ &a, &b, &c });
    set.setActiveNode (0);
    std::atomic<bool> done { false };
    std::thread parameters ([&] {
        for (int i = 0; ! done; ++i)
            set.setActiveNode (i % 3);
    });
    std::vector<float> l (512), r (512);
    for (int block = 0; block < 3000; ++block)
    {
        std::fill (l.begin(), l.end(), 0.0f);
        std::fill (r.begin(), r.end(), 0.0f);
        float* const ch[2] = { l.data(), r.data() };
        set.process (512, ch);
        for (float v : l)
            ASSERT_TRUE (v >= 1.0f && v <= 3.0f);
    }
    done = true;
    parameters.join();
}

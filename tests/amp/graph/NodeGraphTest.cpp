#include "amp/graph/AmpProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
    struct Scale : AmpProcessor
    {
        explicit Scale (float g) : gain (g) {}
        using AmpProcessor::process;
        void process (int n, float* x) override { for (int i = 0; i < n; ++i) x[i] *= gain; }
        void process (int n, float* const* ch) override { process (n, ch[0]); process (n, ch[1]); }
        float gain;
    };

    struct Clip : AmpProcessor
    {
        using AmpProcessor::process;
        void process (int n, float* x) override { for (int i = 0; i < n; ++i) x[i] = std::clamp (x[i], -1.0f, 1.0f); }
        void process (int n, float* const* ch) override { process (n, ch[0]); process (n, ch[1]); }
    };

    struct RateProbe : AmpProcessor
    {
        void setSampleRate (float rate) override { ++calls; AmpProcessor::setSampleRate (rate); }
        int calls = 0;
    };
}

TEST (NodeGraph, EmptyNodePassesAndChildrenRunInInsertionOrder)
{
    AmpProcessor empty;
    EXPECT_EQ (empty.getSampleRate(), 44100.0f);
    float mono[3] = { 0.3f, -2.0f, 5.0f };
    empty.process (3, mono);
    EXPECT_EQ (mono[1], -2.0f);
    float l[2] = { 0.7f, 0.1f }, r[2] = { -0.7f, 9.0f };
    float* const ch[2] = { l, r };
    empty.process (2, ch);
    EXPECT_EQ (l[0], 0.7f);
    EXPECT_EQ (r[1], 9.0f);

    Scale twice (2.0f);
    Clip clip;
    AmpProcessor gainThenClip, clipThenGain;
    gainThenClip.addSubProcessor (&twice);
    gainThenClip.addSubProcessor (&clip);
    clipThenGain.addSubProcessor (&clip);
    clipThenGain.addSubProcessor (&twice);
    float a = 0.8f, b = 0.8f;
    gainThenClip.process (1, &a);
    clipThenGain.process (1, &b);
    EXPECT_EQ (a, 1.0f);
    EXPECT_EQ (b, 1.6f);
    EXPECT_EQ (twice.getParent(), &clipThenGain);   // the last parent is recorded

    AmpProcessor doubled;
    doubled.addSubProcessor (&twice);
    doubled.addSubProcessor (&twice);
    float c = 1.0f;
    doubled.process (1, &c);
    EXPECT_EQ (c, 4.0f);
}

TEST (NodeGraph, RateIsPassedOnOnlyWhenItChanges)
{
    AmpProcessor root;
    RateProbe child;
    root.addSubProcessor (&child);
    root.setSampleRate (44100);
    EXPECT_EQ (child.calls, 0);
    root.setSampleRate (48000);
    EXPECT_EQ (child.calls, 1);
    EXPECT_EQ (child.getSampleRate(), 48000.0f);

    child.setSampleRate (96000);
    root.setSampleRate (48000);
    EXPECT_EQ (child.getSampleRate(), 96000.0f);   // equal rate: children not visited

    root.setSampleRate (std::nanf (""));
    root.setSampleRate (std::nanf (""));
    EXPECT_EQ (child.calls, 4);   // NaN is a change every time
}

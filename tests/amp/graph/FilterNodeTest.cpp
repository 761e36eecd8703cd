#include "amp/graph/KVAmpFilter.h"
#include "amp/AmpTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    void runBlock (KVAmpFilter& f)
    {
        float l[8] {}, r[8] {};
        float* const ch[2] = { l, r };
        f.process (8, ch);
    }
}

TEST (FilterNode, FrequencyClampAndKnobBindings)
{
    KVAmpFilter lp;
    lp.createLPF (44100, 1000, 7.0f, 6);
    EXPECT_EQ (lp.getKind(), KVAmpFilter::lowPass);
    EXPECT_EQ (lp.getQ(), 1.0f);   // the q argument is not used
    lp.setInitFreq (10);
    EXPECT_EQ (lp.getFrequency(), 20.0f);
    lp.setInitFreq (30000);
    EXPECT_EQ (lp.getFrequency(), 20000.0f);

    KVAmpFilter node;
    node.createLPF (44100, 1000, 1, 2);
    SingleValueControl knob (5.0f);
    node.addFreqControl (&knob, GainHelperV2 (0, 5, 10, 600, 1000, 2000));
    EXPECT_EQ (node.getFrequency(), 1000.0f);
    struct Case { float knob, hz; };
    for (const auto& c : { Case { 0, 600 }, Case { 7.5f, 1414.2136f }, Case { 10, 2000 }, Case { 5, 1000 } })
    {
        knob.setValue (c.knob);
        EXPECT_NEAR (node.getFrequency(), c.hz, 1e-3f) << c.knob;
    }

    KVAmpFilter peak;
    peak.setupRBJ (KVAmpFilter::peak, 44100, 1000, 1, 2);
    SingleValueControl mid (5.0f), bass (5.0f);
    peak.addGainControl (&mid, GainHelperV2 (0, 5, 10, -6, 0, 6));
    peak.addFreqControl (&bass, GainHelperV2 (0, 5, 10, 500, 1000, 2000));
    mid.setValue (0);
    EXPECT_FLOAT_EQ (peak.getGainDb(), -4.0f);
    mid.setValue (10);
    EXPECT_FLOAT_EQ (peak.getGainDb(), 8.0f);
    bass.setValue (10);   // either knob recomputes everything
    EXPECT_FLOAT_EQ (peak.getGainDb(), 8.0f);
    EXPECT_FLOAT_EQ (peak.getFrequency(), 2000.0f);

    // The new design reaches the audio thread at its next block.
    runBlock (peak);
    const double measured = amptest::measureGainDb ([&] (int n, float* const* ch) { peak.process (n, ch); }, 44100, 2000);
    EXPECT_NEAR (measured, 8.0, 0.05);
}

TEST (FilterNode, ButterworthKindsAndRateChanges)
{
    KVAmpFilter hp;
    hp.createHPF (44100, 100, 1, 2);
    EXPECT_NEAR (amptest::measureGainDb ([&] (int n, float* const* ch) { hp.process (n, ch); }, 44100, 100), -0.969, 0.02);

    KVAmpFilter lp;
    lp.createLPF (44100, 270, 3.0f, 6);
    EXPECT_NEAR (amptest::measureGainDb ([&] (int n, float* const* ch) { lp.process (n, ch); }, 44100, 270), -5.193, 0.02);

    // setSampleRate clears the state even at the same rate.
    std::vector<float> l (64, 1.0f), r (64, 1.0f);
    float* const ch[2] = { l.data(), r.data() };
    lp.process (64, ch);
    lp.setSampleRate (44100);
    std::vector<float> a (64, 0.0f), b (64, 0.0f);
    float* const silent[2] = { a.data(), b.data() };
    lp.process (64, silent);
    EXPECT_LT (std::abs (a[63]), 1e-6f);

    // The Butterworth objects answer the display operations with nothing.
    KVAmpLPF object;
    EXPECT_EQ (object.magnitudeResponse (0.3f), 0.0f);
    std::vector<float> response { 7.0f };
    object.calculateMagnitudeResponse ({ 0.1f }, response);
    EXPECT_EQ (response, std::vector<float> { 7.0f });
}

TEST (FilterNode, KnobChangesFromAnotherThreadAreTakenOverAtBlockStart)
{
    KVAmpFilter node;
    node.setupRBJ (KVAmpFilter::lowShelf, 44100, 200, 1, 0);
    SingleValueControl knob (5.0f);
    node.addGainControl (&knob, GainHelperV2 (0, 5, 10, -12, 0, 12));
    std::atomic<bool> done { false };
    std::thread parameters ([&] {
        for (int i = 0; ! done; ++i)
            knob.setValue ((float) (i % 11));
    });
    std::vector<float> l (512), r (512);
    for (int block = 0; block < 2000; ++block)
    {
        for (int i = 0; i < 512; ++i)
            l[(size_t) i] = r[(size_t) i] = (float) std::sin (0.01 * i);
        float* const ch[2] = { l.data(), r.data() };
        node.process (512, ch);
        for (float v : l)
            ASSERT_TRUE (std::isfinite (v) && std::abs (v) < 8.0f);
    }
    done = true;
    parameters.join();
}

#include "fx/KVFxModuleV1.h"
#include "params/LocalParameters.h"
#include "presets/KVFxPresetFile.h"
#include "support/ProcessorFixture.h"
#include "support/RackNoiseAnswer.h"
#include "support/StalledWorker.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
/** Runs a constant level through the rack in blocks; returns the last output sample. */
float runConstant (KVFxModuleV1& rack, float level, int frames)
{
    juce::AudioBuffer<float> buffer (2, 512);
    for (int done = 0; done < frames; done += 512)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, 512);
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        rack.processBlock (context);
    }
    return buffer.getSample (0, 511);
}

/** The largest difference between the rack's output and its input over blocks of noise. */
float addedByRack (KVFxModuleV1& rack, int blocks)
{
    juce::Random random (7);
    float largest = 0.0f;
    juce::AudioBuffer<float> buffer (2, 512), input (2, 512);
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                input.setSample (c, i, random.nextFloat() * 0.2f - 0.1f);
        buffer.makeCopyOf (input);
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        rack.processBlock (context);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                largest = std::max (largest, std::abs (buffer.getSample (c, i) - input.getSample (c, i)));
        std::this_thread::sleep_for (std::chrono::milliseconds (2));   // the engines load in the background
    }
    return largest;
}

/** The steady gain in dB of a tone through the rack, both channels alike:
    0.4 s to settle (switches and fades included), then the amplitude on the
    left fitted over 0.2 s (least squares on sine and cosine). */
double rackToneGainDb (KVFxModuleV1& rack, double hz, double rate)
{
    constexpr double twoPi = 6.283185307179586;
    const int skip = (int) (0.4 * rate), total = skip + (int) (0.2 * rate);
    juce::AudioBuffer<float> buffer (2, 480);
    double ss = 0.0, cc = 0.0, sc = 0.0, ys = 0.0, yc = 0.0;
    for (int start = 0; start < total; start += 480)
    {
        for (int i = 0; i < 480; ++i)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, i, 0.5f * (float) std::sin (twoPi * hz * (start + i) / rate));
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        rack.processBlock (context);
        for (int i = 0; i < 480 && start + i >= skip; ++i)
        {
            const double x = twoPi * hz * (start + i) / rate, y = buffer.getSample (0, i) / 0.5;
            const double sn = std::sin (x), cs = std::cos (x);
            ss += sn * sn; cc += cs * cs; sc += sn * cs; ys += y * sn; yc += y * cs;
        }
    }
    const double det = ss * cc - sc * sc;
    return 20.0 * std::log10 (std::hypot ((ys * cc - yc * sc) / det, (yc * ss - ys * sc) / det));
}

/** A parameter moved as a host moves it (its normalised value through the
    processor's host parameter) when the host sees it, otherwise as the EQ
    page writes it. */
void setParameterAsMoved (ProcessorFixture& fixture, int id, float value)
{
    juce::RangedAudioParameter* parameter = nullptr;
    for (auto* p : fixture.processor->getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged != nullptr && ranged->paramID == juce::String (id))
            parameter = ranged;
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    else
        fixture.processor->setParameterFromGUI (id, value, nullptr);
}

/** The same, then a block, whose end applies the change to the units (their
    builds handed to the worker, which the test waits for). */
void moveParameter (ProcessorFixture& fixture, int id, float value)
{
    setParameterAsMoved (fixture, id, value);
    fixture.process (512);
    if (auto* worker = fixture.processor->getParameterList().buildWorker)
        worker->waitUntilIdle();
}

KVFxModuleV1& rackOf (ProcessorFixture& fixture)
{
    return *fixture.processor->getParameterList().fxRack;
}
} // namespace

TEST (EffectsRack, CompressorRunsBeforeTheEq)
{
    KVFxModuleV1 rack (nullptr, nullptr);
    rack.reInit (false);   // prepared, as a host does before playing
    rack.setParameter (195, 0.0f);   // reverb off
    rack.setParameter (61, 1.0f);    // compressor: -18 dB, 8:1
    rack.setParameter (65, -18.0f);
    rack.setParameter (66, 8.0f);
    rack.setParameter (71, 0.2f);    // the detector's default times
    rack.setParameter (72, 1.0f);
    rack.setParameter (73, 1.0f);    // EQ on with +6 dB make-up; its band passes a constant
    rack.setParameter (74, 6.0f);
    const float out = runConstant (rack, 0.5f, 44100);
    // Compressed first (-6 dB in, -16.5 dB out), then lifted: -10.5 dB. The
    // other order would give -15.75 dB.
    EXPECT_NEAR (20.0f * std::log10 (out), -10.5f, 0.1f);
}

TEST (EffectsRack, DefaultStateAddsOnlyTheReverb)
{
    ProcessorFixture fixture;
    auto& rack = rackOf (fixture);
    rack.reInit (false);   // the units rated as a host's preparation does; changes still apply at once
    auto& list = fixture.processor->getParameterList();
    EXPECT_TRUE (rack.isRackOn());
    EXPECT_TRUE (rack.reverb.isOn());
    EXPECT_LE (list.getParameter (61), 0.5f);
    EXPECT_FALSE (rack.eq.isOn.load());
    EXPECT_LE (list.getParameter (131), 0.5f);
    EXPECT_GT (addedByRack (rack, 100), 1e-3f);

    list.doSetParameter (195, 0.0f);   // the reverb fades out; nothing else acts
    addedByRack (rack, 12);
    EXPECT_FALSE (rack.reverb.isRunning());
    EXPECT_EQ (addedByRack (rack, 4), 0.0f);
}

TEST (EffectsRack, SwitchedOffTheReverbTailFadesThenTheRackStops)
{
    ProcessorFixture fixture;
    auto& rack = rackOf (fixture);
    rack.reInit (false);   // the units rated as a host's preparation does; changes still apply at once
    auto& list = fixture.processor->getParameterList();
    addedByRack (rack, 50);
    list.doSetParameter (60, 0.0f);
    EXPECT_TRUE (rack.needsProcessing());
    EXPECT_EQ (rack.reverb.getFadePosition(), 0);
    runConstant (rack, 0.0f, 4410);
    EXPECT_FALSE (rack.needsProcessing());
    EXPECT_TRUE (rack.reverb.isOn());   // its own switch is untouched

    list.doSetParameter (60, 1.0f);
    EXPECT_TRUE (rack.needsProcessing());
    EXPECT_TRUE (rack.reverb.isRunning());
}

TEST (EffectsRack, RackOffWithEqAndReverbKeepsTheReverbSilentUntilOn)
{
    ProcessorFixture fixture;
    auto& rack = rackOf (fixture);
    rack.reInit (false);   // the units rated as a host's preparation does; changes still apply at once
    auto& list = fixture.processor->getParameterList();
    list.doSetParameter (73, 1.0f);
    addedByRack (rack, 50);
    list.doSetParameter (60, 0.0f);
    runConstant (rack, 0.0f, 4410);   // the reverb's fade is over, the EQ's is not
    EXPECT_TRUE (rack.needsProcessing());
    EXPECT_FALSE (rack.reverb.isRunning());
    runConstant (rack, 0.0f, 2205 + 4410);
    EXPECT_FALSE (rack.needsProcessing());
}

TEST (EffectsRack, ParametersReachTheUnits)
{
    ProcessorFixture fixture;
    auto& rack = rackOf (fixture);
    auto& list = fixture.processor->getParameterList();
    list.doSetParameter (65, -24.0f);
    EXPECT_FLOAT_EQ (rack.compressor.getThreshold(), -24.0f);
    list.doSetParameter (84, 500.0f);
    EXPECT_FLOAT_EQ (rack.eq.getFrequency (1), 500.0f);
    list.doSetParameter (160, 20.0f);
    EXPECT_NEAR (rack.delay.getTap (1).getLeftPanGain(), 0.8f, 1e-6f);
    list.doSetParameter (165, -100.0f);   // held at the range's -60 dB
    EXPECT_NEAR (rack.delay.getTap (0).getLevel(), 0.001f, 1e-6f);
    list.doSetParameter (198, 0.0f);
    EXPECT_EQ (rack.reverb.getType(), 0);
    EXPECT_NEAR (rack.reverb.getOutputGain(), 1.9952623f * 0.25118864f, 1e-5f);
}

TEST (EffectsRack, EffectPresetsRoundTrip)
{
    const auto dir = TestFolders::getRoot().getChildFile ("rack-presets");
    dir.createDirectory();
    const auto irFile = dir.getChildFile ("plate.wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (irFile.createOutputStream().release(), 44100.0, 2, 24, {}, 0));
        juce::AudioBuffer<float> ir (2, 2205);
        ir.clear();
        ir.setSample (0, 0, 0.5f);
        ir.setSample (1, 10, 0.5f);
        writer->writeFromAudioSampleBuffer (ir, 0, ir.getNumSamples());
    }

    ProcessorFixture fixture;
    auto& rack = rackOf (fixture);
    auto& list = fixture.processor->getParameterList();
    auto& access = list.getStateAccess();
    list.doSetParameter (65, -30.0f);
    list.doSetParameter (85, 2500.0f);
    list.doSetParameter (132, 3.0f);
    list.doSetParameter (198, 1.0f);
    list.doSetParameter (199, 120.0f);
    access.setUserImpulseResponse (irFile.getFullPathName());
    ASSERT_EQ (rack.reverb.getNumResponses(), 5);

    const auto preset = KVFxPresetFile::createEffectPreset (fxRackPreset, access, "Korvane", "Test");
    ASSERT_NE (preset, nullptr);

    list.doSetParameter (65, -10.0f);
    list.doSetParameter (85, 100.0f);
    list.doSetParameter (132, 5.0f);
    list.doSetParameter (198, 3.0f);
    list.doSetParameter (199, 60.0f);
    access.setUserImpulseResponse ({});
    ASSERT_EQ (rack.reverb.getNumResponses(), 4);

    ASSERT_TRUE (KVFxPresetFile::applyEffectPreset (*preset, fxRackPreset, access));
    EXPECT_FLOAT_EQ (list.getParameter (65), -30.0f);
    EXPECT_FLOAT_EQ (rack.compressor.getThreshold(), -30.0f);
    EXPECT_FLOAT_EQ (rack.eq.getFrequency (2), 2500.0f);
    EXPECT_FLOAT_EQ (list.getParameter (132), 3.0f);
    EXPECT_EQ (rack.reverb.getType(), 1);
    EXPECT_EQ (rack.reverb.getNumResponses(), 5);
    EXPECT_EQ (rack.reverb.getUserImpulseResponsePath(), irFile.getFullPathName());
    EXPECT_EQ (rack.eq.getSwitchingState(), 5);   // the bands were rebuilt once, after loading
}

TEST (EffectsRack, AnEqCutSetByTheHostIsMinusThreeDbAtItsFrequency)
{
    // The EQ switched on and band 0 turned into a cut, its frequency moved by
    // the host; tones 1% either side of the frequency, measured against the
    // EQ's flat default band, bracket the -3 dB point.
    ProcessorFixture fixture;
    fixture.prepare (48000.0);
    auto& rack = rackOf (fixture);
    auto& list = fixture.processor->getParameterList();
    moveParameter (fixture, 195, 0.0f);   // reverb off
    moveParameter (fixture, 73, 1.0f);    // EQ on
    moveParameter (fixture, 99, 0.0f);    // band 0 a flat peak

    struct Case { int type; float frequency; int order; };
    const Case cases[] = { { 4, 2000.0f, 2 }, { 4, 9000.0f, 5 }, { 0, 200.0f, 4 }, { 0, 1500.0f, 6 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "type " << c.type << " at " << c.frequency << " Hz, order " << c.order);
        moveParameter (fixture, 75, 2.0f);
        moveParameter (fixture, 83, c.frequency);
        const double f = list.getParameter (83);   // as the host's normalised value brought it
        const double lowRef = rackToneGainDb (rack, f / 1.01, 48000.0);
        const double highRef = rackToneGainDb (rack, f * 1.01, 48000.0);
        moveParameter (fixture, 75, (float) c.type);
        moveParameter (fixture, 107, (float) c.order);
        const double below = rackToneGainDb (rack, f / 1.01, 48000.0) - lowRef;
        const double above = rackToneGainDb (rack, f * 1.01, 48000.0) - highRef;
        EXPECT_GT (c.type == 0 ? above : below, -3.0103);
        EXPECT_LT (c.type == 0 ? below : above, -3.0103);
    }
}

// The rack comes up at the default rate with every unit ready, the reverb
// included: a new instance that plays before any preparation is heard
// through its reverb.
TEST (EffectsRack, ANewInstancesReverbPlaysBeforeAnyPreparation)
{
    ProcessorFixture fixture;   // built and started, never prepared
    auto& rack = rackOf (fixture);
    EXPECT_EQ (rack.reverb.getSampleRate(), 44100.0f);
    // Its engine is built in the background while the blocks play: on a
    // loaded machine, or under a sanitizer, that takes longer than on a
    // quiet one, so the blocks run until the reverb is heard or long after.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    float added = 0.0f;
    while (added <= 1e-3f && std::chrono::steady_clock::now() < giveUp)
        added = addedByRack (rack, 50);
    EXPECT_GT (added, 1e-3f);
}

// Building the reverb's engine is the costliest part of the rack: a new
// instance builds it once, at the engine rate its host's preparation sets,
// and plays it.
TEST (EffectsRack, ANewInstanceBuildsItsReverbOnceAtTheHostsRate)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (::testing::Message() << rate << " Hz");
        ProcessorFixture fixture;
        fixture.prepare (rate);
        auto& rack = rackOf (fixture);
        EXPECT_EQ (rack.reverb.getSampleRate(), (float) rack.getSampleRate());
        EXPECT_EQ (rack.reverb.getResponseLoads(), 1);
        EXPECT_GT (addedByRack (rack, 20), 1e-3f);
        EXPECT_EQ (rack.reverb.getResponseLoads(), 1);
    }
}

TEST (EffectsRack, ReInitRatesTheUnits)
{
    ProcessorFixture fixture;
    fixture.prepare (48000.0);
    auto& rack = rackOf (fixture);
    EXPECT_EQ (rack.getSampleRate(), 48000.0);
    EXPECT_EQ (rack.delay.getSampleRate(), 48000.0);
    EXPECT_EQ (rack.eq.getSampleRate(), 48000.0f);
    EXPECT_EQ (rack.reverb.getSampleRate(), 48000.0f);
    rack.reInit (true);
    EXPECT_EQ (rack.delay.getSampleRate(), 44100.0);
}

// A host automating effects settings faster than the build worker keeps up
// fills its queue. The changes that find it full wait for the next blocks
// rather than run on the audio thread, where they raced with the worker
// building the same unit and were overtaken by the older values still queued:
// the rack then played a setting the host had left.
TEST (EffectsRack, SettingsMovedWhileTheBuildQueueIsFullPlayAsTheHostLeftThem)
{
    struct Move { int id; float value; };
    struct Case { const char* name; std::vector<Move> setup; Move first, last; };
    const Case cases[] = {
        { "reverb type", {}, { 198, 0.0f }, { 198, 3.0f } },
        { "reverb treble switch", { { 202, 6.0f } }, { 197, 0.0f }, { 197, 1.0f } },
        { "reverb size", {}, { 199, 20.0f }, { 199, 140.0f } },
        { "EQ band frequency", { { 195, 0.0f }, { 73, 1.0f }, { 99, 9.0f } }, { 83, 300.0f }, { 83, 4000.0f } },
        { "compressor threshold", { { 195, 0.0f }, { 61, 1.0f }, { 66, 8.0f } }, { 65, -6.0f }, { 65, -40.0f } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProcessorFixture fixture, reference;
        for (auto* f : { &fixture, &reference })
        {
            f->prepare (48000.0);
            for (const auto& m : c.setup)
                moveParameter (*f, m.id, m.value);
        }
        moveParameter (reference, c.last.id, c.last.value);

        auto& worker = *fixture.processor->getParameterList().buildWorker;
        const int places = StalledWorker::placesWhileStalled (worker);
        ASSERT_GT (places, 1);
        {
            // The first value takes the queue's last place, the last finds it full.
            StalledWorker stalled (worker, places - 1);
            for (const auto& m : { c.first, c.last })
            {
                setParameterAsMoved (fixture, m.id, m.value);
                fixture.process (512);
            }
            stalled.release();
        }
        // The held change goes to the worker at the next block; both racks
        // then take their builds over and finish their fades.
        for (auto* f : { &fixture, &reference })
            for (int b = 0; b < 40; ++b)
            {
                f->process (512);
                f->processor->getParameterList().buildWorker->waitUntilIdle();
            }

        const auto answer = RackNoiseAnswer::compare (RackNoiseAnswer::record (rackOf (fixture), 24),
                                                      RackNoiseAnswer::record (rackOf (reference), 24));
        EXPECT_GT (answer.peak, 1e-3f);
        EXPECT_LT (answer.difference, answer.peak * 1e-4f) << "peak " << answer.peak;
    }
}

/*
 * Checks vibrato at two levels. The first test steps the modulation state of a single voice frame
 * by frame through delay, attack, hold and sustain; the second renders real blocks and watches the
 * playback increment of sounding voices after the wheel moves. Both set parameters by number and
 * hold an AudioThreadScope while they do so.
 */
#include "EngineTestSupport.h"

#include "engine/KVMemoryVoice.h"
#include "engine/KVModControl.h"
#include "support/ProcessorFixture.h"

#include "params/KVParameterList.h"
#include <gtest/gtest.h>

using namespace enginetest;

TEST (Modulation, AutomaticVibratoWaitsRisesHoldsAndSettles)
{
    // The test drives the audio thread itself: parameter changes apply here.
    const KVParameterList::AudioThreadScope audioThread;
    ProcessorFixture fixture;
    fixture.prepare (44100);
    auto& list = fixture.processor->getParameterList();
    list.setParameter (463, 100.0f);   // start time, ms
    list.setParameter (464, 200.0f);   // attack time, ms
    list.setParameter (465, 100.0f);   // hold time, ms
    list.setParameter (467, 50.0f);    // sustain, percent
    list.setParameter (313, 100.0f);   // pitch range, cents
    list.setParameter (316, 1.0f);     // automatic
    list.setParameter (17, 1.0f);      // wheel

    auto& instrument = fixture.processor->getInstrument();
    ASSERT_NE (instrument.modControl, nullptr);
    KVMemoryVoice voice (&instrument, nullptr);
    auto& m = voice.modulation;
    instrument.modControl->turnOn (m);
    ASSERT_TRUE (m.on);
    // The stages are absolute frame counts from the start of the modulation: at 44100 Hz, 100 ms
    // is 4410 frames and 200 ms is 8820.
    EXPECT_EQ (m.delayEnd, 4410);
    EXPECT_EQ (m.fadeInEnd, 4410 + 8820);
    EXPECT_EQ (m.holdEnd, 4410 + 8820 + 4410);
    // Depths are in semitones: 100 cents times 50 percent sustain gives 0.5.
    EXPECT_FLOAT_EQ (m.pitchDepthSteady, 0.5f);

    // Steps one process call at a time and only forwards, so the calls below must come in rising
    // frame order.
    auto runTo = [&m] (int frame) { while (m.counter < frame) m.process(); };
    runTo (4000);
    EXPECT_EQ (m.pitchDepthNow, 0.0f) << "nothing during the start time";
    EXPECT_EQ (m.pitchFactor, 1.0f);
    runTo (4410 + 4410);
    EXPECT_NEAR (m.pitchDepthNow, 0.5f, 0.05f) << "half way up the attack";
    runTo (4410 + 8820 + 2000);
    EXPECT_NEAR (m.pitchDepthNow, 1.0f, 0.02f) << "full depth while held";
    // Ten more seconds leave the depth ample time to settle from 1.0 to 0.5.
    runTo (4410 + 8820 + 4410 + 44100 * 10);
    EXPECT_NEAR (m.pitchDepthNow, 0.5f, 0.01f) << "then the depth times the sustain";

    // The pitch factor swings within the depth: at most +1 semitone here.
    float lowest = 10.0f, highest = 0.0f;
    for (int i = 0; i < 44100; ++i)
    {
        m.process();
        lowest = std::min (lowest, m.pitchFactor);
        highest = std::max (highest, m.pitchFactor);
    }
    // The swing goes upwards only: the factor runs from 1 to 2^(0.5 / 12), about 1.0293, and does
    // not drop below the note's own pitch.
    EXPECT_NEAR (lowest, 1.0f, 1e-3f);
    EXPECT_NEAR (highest, std::pow (2.0f, 0.5f / 12.0f), 1e-3f);
}

TEST (Modulation, TheWheelBringsSoundingVoicesUnderModulation)
{
    // The test drives the audio thread itself: parameter changes apply here.
    const KVParameterList::AudioThreadScope audioThread;
    generatedLibrary();
    ProcessorFixture fixture;
    fixture.prepare (44100);
    auto& list = fixture.processor->getParameterList();
    auto& instrument = fixture.processor->getInstrument();
    list.setParameter (316, 0.0f);   // wheel only

    auto msg = noteMessage (KVCtrlMsg::NoteOn, 81, 60);
    // Only this message sets the flag, so the second voice serves as the control.
    msg.ext.respondsToMod = true;
    instrument.audioModule.configVoices (msg);
    auto still = noteMessage (KVCtrlMsg::NoteOn, 80, 62);
    instrument.audioModule.configVoices (still);
    ASSERT_EQ (instrument.audioModule.getActiveVoices().size(), 2u);
    // Relies on the active list keeping the order in which the voices were started.
    auto* modulated = instrument.audioModule.getActiveVoices()[0];
    auto* plain = instrument.audioModule.getActiveVoices()[1];

    list.setParameter (17, 1.0f);
    // Raised by hand next to the parameter, so that the next block takes up the new wheel
    // position.
    instrument.modControl->wheelChanged = true;
    double lowest = 10.0, highest = 0.0;
    // 100 blocks of 512 are 51200 frames, about 1.16 seconds, over which the extremes of the
    // increment are collected.
    for (int b = 0; b < 100; ++b)
    {
        fixture.process (512);
        lowest = std::min (lowest, modulated->increment);
        highest = std::max (highest, modulated->increment);
    }
    EXPECT_TRUE (instrument.modControl->running);
    EXPECT_TRUE (modulated->modulation.on);
    EXPECT_FALSE (plain->modulation.on) << "only voices that respond to modulation";
    // A ratio of 1.01 is about 17 cents, clearly more than rounding could cause.
    EXPECT_GT (highest / lowest, 1.01) << "the pitch wobbles";

    // A voice that ends leaves the modulation.
    instrument.audioModule.resetAllVoices();
    EXPECT_FALSE (modulated->modulation.on);
    EXPECT_TRUE (instrument.modControl->voices.empty());
}

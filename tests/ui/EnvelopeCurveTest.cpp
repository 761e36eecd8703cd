/*
 * Sets envelope parameters through a processor fixture and checks where two curve widgets put
 * their handles, then sends mouse events to one of them and reads the parameters back. Both
 * directions share the processor's parameter list. A curve's points are read after
 * updatePositionFromValue, which therefore follows a parameter change before a point is checked.
 */
#include "KitTestSupport.h"
#include "support/ProcessorFixture.h"

#include "ui/foundation/KVADSRCurve.h"
#include "ui/foundation/KVAHDSCurve.h"

#include <gtest/gtest.h>

namespace
{
constexpr int sampleEnvelope = 321;     // start, attack, decay, sustain dB, release
constexpr int modWheelEnvelope = 463;   // start, attack, hold, decay, sustain %

struct Envelopes : ::testing::Test
{
    ProcessorFixture fixture;
    KNGParameterList& list = fixture.processor->getParameterList();

    void set (int id, float value)
    {
        fixture.processor->setParameterFromGUI (id, value, nullptr);
        list.refreshFlaggedWidgets();
    }
};
} // namespace

TEST_F (Envelopes, PointsSitOnAFourthRootTimeScaleAndTheLevelScale)
{
    for (int i = 0; i < 5; ++i)
        set (sampleEnvelope + i, list.getParam (sampleEnvelope + i)->minValue);
    KVADSRCurve adsr (fixture.processor.get(), &list, sampleEnvelope);
    adsr.setSize (520, 150);
    adsr.updatePositionFromValue();
    // With every stage at its minimum the handles still stand 15 apart, from 6 to 66, so no two
    // share a place.
    const float atMinimum[] = { 6.0f, 21.0f, 36.0f, 51.0f, 66.0f };
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (adsr.point (i).x, atMinimum[i]) << i;
    EXPECT_FLOAT_EQ (adsr.point (3).y, 0.0f) << "-99 dB sits on the baseline";
    EXPECT_FLOAT_EQ (adsr.point (2).y, 0.0f);

    set (sampleEnvelope + 3, 0.0f);
    adsr.updatePositionFromValue();
    EXPECT_FLOAT_EQ (adsr.point (3).y, 90.0f);

    KVAHDSCurve ahds (fixture.processor.get(), &list, modWheelEnvelope);
    // The fourth root of 1/16 is 1/2, so a start of 62.5 lands halfway along its stage.
    set (modWheelEnvelope, 1000.0f / 16.0f);
    set (modWheelEnvelope + 4, 50.0f);
    ahds.updatePositionFromValue();
    EXPECT_NEAR (ahds.point (0).x, 63.0f, 1e-4f) << "a sixteenth of the range lies halfway";
    EXPECT_FLOAT_EQ (ahds.point (4).y, 45.0f);
    EXPECT_FLOAT_EQ (ahds.point (3).y, 45.0f) << "the decay ends on the sustain level";

    const auto painted = kittest::paint (adsr);
    EXPECT_GT (painted.getPixelAt (200, 105).getAlpha(), 0) << "the baseline";
}

TEST_F (Envelopes, DraggingTheLevelHandleWritesTheLevelAndCtrlClickResets)
{
    set (modWheelEnvelope + 4, 50.0f);
    KVAHDSCurve ahds (fixture.processor.get(), &list, modWheelEnvelope);
    ahds.setSize (520, 150);
    ahds.updatePositionFromValue();
    const auto& level = ahds.point (4);
    // Points count y upwards from the baseline, the mouse counts it downwards from the top, hence
    // 106 - y. At 50 % the level is 45 high and the handle lies at y 61.
    const juce::Point<float> handle (level.x + 6.0f, 106.0f - level.y);
    ahds.mouseMove (kittest::mouse (ahds, handle, {}, handle));
    ASSERT_EQ (ahds.getSelectedHandle(), 4);
    EXPECT_TRUE (ahds.valueSlider (4).isVisible());

    // A height of 90 is the full level, so y 16 writes 100. The later y 300 is far below the
    // baseline and is held at 0.
    ahds.mouseDrag (kittest::mouse (ahds, handle.withY (106.0f - 90.0f), juce::ModifierKeys::leftButtonModifier, handle, true));
    EXPECT_FLOAT_EQ (list.getParameter (modWheelEnvelope + 4), 100.0f);
    ahds.mouseDrag (kittest::mouse (ahds, handle.withY (300.0f), juce::ModifierKeys::leftButtonModifier, handle, true));
    EXPECT_FLOAT_EQ (list.getParameter (modWheelEnvelope + 4), 0.0f);

    // Off the handles: every stage back to its default.
    set (modWheelEnvelope + 1, 500.0f);
    ahds.mouseMove (kittest::mouse (ahds, { 500.0f, 10.0f }, {}, { 500.0f, 10.0f }));
    EXPECT_EQ (ahds.getSelectedHandle(), -1);
    EXPECT_TRUE (ahds.valueSlider (4).isVisible()) << "the last stage's field stays";
    // The ctrl-click resets all five stages only because the move before it left no handle
    // selected.
    ahds.mouseDown (kittest::press (ahds, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier));
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (list.getParameter (modWheelEnvelope + i), list.getParam (modWheelEnvelope + i)->defaultValue) << i;
}

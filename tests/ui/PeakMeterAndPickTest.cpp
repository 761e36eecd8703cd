/*
 * Checks the editor page's level meter and pick without a running plugin. The meter reads its
 * levels through a callback and turns them into rows of a bar picture, so the scale is tested
 * first as numbers and then as painted pixels. The pick tests fix how long a stroke lasts, then
 * where the picture stands at rest and as a stroke begins.
 */
#include "plugin/LocalPluginController.h"
#include "ui/KitTestSupport.h"
#include "ui/pages/editor/KVPeakMeterV1.h"
#include "ui/pages/editor/KVPick.h"

#include <gtest/gtest.h>

TEST (PeakMeter, RowsAreLinearInDecibelsFromMinusSixtyToZero)
{
    struct Case { float level; int rows; };
    // Half scale is -6.02 dB, which leaves 53.98 of the 60 dB, or 87.3 of 97 rows; a begun row
    // counts, so 88. The sign is ignored, and NaN gives no rows.
    const Case cases[] = { { 1.0f, 97 }, { 0.5f, 88 }, { -0.5f, 88 }, { 0.001f, 0 }, { 0.0f, 0 }, { 2.0f, 97 },
                           { 0.0005f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (KVPeakMeterV1::rowsFor (c.level, 97), c.rows) << c.level;
}

TEST (PeakMeter, DrawsTheBottomRowsOfEachBarOnItsSide)
{
    juce::Image bar (juce::Image::ARGB, 12, 97, true);
    bar.clear (bar.getBounds(), juce::Colours::red);
    KVPeakMeterV1 meter (nullptr, bar);
    meter.setBounds (0, 0, 30, 97);
    meter.level = [] (int channel) { return channel == 0 ? 1.0f : 0.5f; };
    const auto painted = kittest::paint (meter);
    EXPECT_EQ (painted.getPixelAt (5, 0), juce::Colours::red) << "left bar full";
    EXPECT_EQ (painted.getPixelAt (25, 8).getAlpha(), 0) << "right bar stops 9 rows below the top";
    EXPECT_EQ (painted.getPixelAt (25, 9), juce::Colours::red);
    EXPECT_EQ (painted.getPixelAt (15, 50).getAlpha(), 0) << "nothing between the bars";
}

TEST (Pick, StrokeTimesFollowTheStrumTimeAndItsMode)
{
    struct Case { int strumTime, perString, glide; };
    // The time counts 3.6 times per string or 0.6 times for the whole strum, with 42 as the floor:
    // 100 gives 360 or 60, and 10 gives 6, raised to 42.
    const Case cases[] = { { 10, 0, 42 }, { 100, 1, 360 }, { 100, 0, 60 }, { 1, 1, 42 }, { 1000, 1, 3600 } };
    for (const auto& c : cases)
        EXPECT_EQ (KGLocalPluginController::pickStrokeMs (c.strumTime, c.perString), c.glide) << c.strumTime;
}

TEST (Pick, SitsBesideTheStringItPlaysAndSweepsAcrossThemWithAStroke)
{
    KVPick pick;
    pick.setBounds (919, 130, 58, 126);
    EXPECT_EQ (pick.pickImage->getBounds(), juce::Rectangle<int> (0, 67, 47, 54));
    pick.moveTo (1);
    EXPECT_EQ (pick.pickImage->getPosition(), juce::Point<int> (3, 53));
    pick.moveTo (9);   // the engine never reports it; the pick stays on the neck
    EXPECT_EQ (pick.pickImage->getPosition(), juce::Point<int> (11, 2));

    pick.stroke (true, 42);
    // The position is already the stroke's end while the picture still stands at its start.
    EXPECT_EQ (pick.position, 5);
    EXPECT_EQ (pick.pickImage->getPosition(), juce::Point<int> (0, 67)) << "a down stroke starts at the lowest string";
    pick.stroke (false, 42);
    EXPECT_EQ (pick.position, 0);
    EXPECT_EQ (pick.pickImage->getPosition(), juce::Point<int> (11, 2)) << "an up stroke starts at the highest";
}

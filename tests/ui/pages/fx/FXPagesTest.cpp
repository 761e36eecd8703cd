#include "fx/KVReverbV1.h"
#include "support/ProcessorFixture.h"
#include "support/ReverbImpulse.h"
#include "ui/KitTestSupport.h"
#include "ui/pages/fx/EQSpectrum.h"
#include "ui/pages/fx/FXPanelWrapped.h"
#include "ui/pages/PageTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace
{
using P = juce::Point<float>;

using pagetest::FXPage;

void drag (juce::Component& c, juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = {})
{
    const auto down = from.toFloat();
    const auto buttons = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    c.mouseDown (kittest::mouse (c, down, buttons, down));
    c.mouseDrag (kittest::mouse (c, to.toFloat(), buttons, down, true));
    c.mouseUp (kittest::mouse (c, to.toFloat(), mods, down, true));
}

bool painted (const juce::Image& image, juce::Rectangle<int> area)
{
    const auto first = image.getPixelAt (area.getX(), area.getY());
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
            if (image.getPixelAt (x, y) != first)
                return true;
    return false;
}

/** Blocks on an audio thread of their own, as a host runs them, followed by
    the builds they started. */
void runBlocksOnAudioThread (FXPage& t)
{
    std::thread audio ([&t]
    {
        for (int block = 0; block < 3; ++block)
            t.fixture.process (512);
    });
    audio.join();
    if (auto* worker = t.list().buildWorker)
        worker->waitUntilIdle();
}

/** Runs the message loop until the reverb page's waterfall shows the
    response its controls give (and, while shown, the reverb's latest); false
    when it still waits after a generous while. */
bool waitForWaterfall (KVReverbUIV1& page)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (60);
    while (page.isDrawingPending())
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        kittest::runMessages (5);
    }
    return true;
}

/** The editor shows widgets changed elsewhere at its next tick, which comes
    before the next block; then the blocks (when the audio runs), more ticks
    of the editor, and the page's waterfall drawn from what it asked for. */
void settleReverbPage (FXPage& t, bool audio)
{
    t.list().refreshFlaggedWidgets();
    kittest::runMessages (20);
    if (audio)
        runBlocksOnAudioThread (t);
    t.list().refreshFlaggedWidgets();
    kittest::runMessages (20);
    EXPECT_TRUE (waitForWaterfall (t.panel->getReverbPage())) << "the waterfall is never drawn";
}

/** The waterfall of a reverb page opened on a reverb, prepared at the rate,
    that plays the response settings of t as they now stand. */
juce::Image freshWaterfall (FXPage& t, double rate)
{
    FXPage fresh;
    fresh.fixture.prepare (rate);
    for (int id : { 196, 197, 198, 199, 201, 202 })
        fresh.set (id, t.list().getParameter (id));
    settleReverbPage (fresh, true);
    fresh.build();
    EXPECT_TRUE (waitForWaterfall (fresh.panel->getReverbPage()));
    return kittest::paint (fresh.panel->getReverbPage().getSpectrumView());
}
} // namespace

// ---- the host --------------------------------------------------------------

TEST (FXPageHost, ANewInstanceShowsTheEQAndTabsSwitchPagesIgnoringCase)
{
    FXPage t;
    EXPECT_EQ (t.panel->getShownUnit(), KVFXUnitPage::eqUnit);
    EXPECT_TRUE (t.panel->getEQPage().isVisible());

    t.panel->actionListenerCallback ("enablecomp");
    EXPECT_TRUE (t.panel->getCompressorPage().isVisible());
    EXPECT_FALSE (t.panel->getEQPage().isVisible());
    EXPECT_EQ (t.rack().pageShown, 0);

    t.panel->actionListenerCallback ("EnableComp");   // the page already shown
    t.panel->actionListenerCallback ("EnableSomething");
    EXPECT_EQ (t.rack().pageShown, 0);

    // Closing and reopening the editor comes back to the same page.
    t.build();
    EXPECT_TRUE (t.panel->getCompressorPage().isVisible());
}

TEST (FXPageHost, EachPageTabSendsItsUnitsMessageAndTheOwnTabNothing)
{
    FXPage t;
    struct Heard : juce::ActionListener
    {
        void actionListenerCallback (const juce::String& m) override { messages.add (m); }
        juce::StringArray messages;
    } heard;
    auto& echo = t.panel->getEchoPage();
    echo.addActionListener (&heard);
    for (int u : { 0, 1, 2, 3 })
        echo.buttonClicked (&echo.getTab (u));
    kittest::runMessages (20);
    EXPECT_EQ (heard.messages.joinIntoString (","), "EnableComp,EnableEq,EnableReverb");
    echo.removeActionListener (&heard);
    EXPECT_EQ (KVFXPanelV1::unitForName ("reverb"), 3);
    EXPECT_EQ (KVFXPanelV1::unitForName ("amp"), -1);
}

TEST (FXPageHost, TheWrapperFramesTheHostByOnePixel)
{
    ProcessorFixture fixture;
    FXPanelWrapped wrapped (juce::Image (juce::Image::ARGB, 1250, 290, true), fixture.processor.get(),
                            &fixture.processor->getParameterList(), &fixture.processor->getFxModule());
    EXPECT_EQ (wrapped.getBounds(), juce::Rectangle<int> (0, 0, 1250, 290));
    EXPECT_EQ (wrapped.getPanel().getBounds(), juce::Rectangle<int> (1, 1, 1248, 288));
    EXPECT_EQ (wrapped.getPanel().getEQPage().getBounds(), juce::Rectangle<int> (0, 0, 1248, 288));
}

// ---- layouts -----------------------------------------------------------------

TEST (FXPageLayout, WidgetsSitWhereThePagesPlaceThem)
{
    FXPage t;
    auto& comp = t.panel->getCompressorPage();
    auto& eq = t.panel->getEQPage();
    auto& reverb = t.panel->getReverbPage();
    const std::pair<juce::Component*, juce::Rectangle<int>> table[] = {
        { &comp.getTab (0), { 11, 56, 36, 35 } },        { &comp.getTab (1), { 11, 101, 36, 35 } },
        { &comp.getTab (2), { 11, 146, 36, 35 } },       { &comp.getTab (3), { 11, 192, 36, 35 } },
        { &comp.getBypassButton(), { 84, 109, 26, 26 } }, { &comp.getOnOffButton(), { 84, 159, 26, 26 } },
        { &comp.getPointPanel(), { 120, 39, 858, 204 } }, { &comp.getHistory(), { 316, 48, 662, 187 } },
        { &comp.getThresholdField(), { 518, 250, 60, 26 } }, { &comp.getRatioField(), { 581, 250, 60, 26 } },
        { &comp.getReleaseField(), { 707, 250, 60, 26 } }, { &comp.getAttackKnob(), { 1031, 59, 54, 58 } },
        { &comp.getReleaseKnob(), { 1031, 147, 54, 58 } }, { &comp.getInMeter(), { 1119, 43, 35, 201 } },
        { &comp.getGainMeter(), { 1165, 43, 35, 201 } },  { &comp.getMakeupField(), { 1208, 258, 35, 28 } },
        { &t.panel->getEchoPage().getPointsPanel(), { 400, 24, 420, 219 } },
        { &t.panel->getEchoPage().getGridBox(), { 920, 213, 60, 26 } },
        { &t.panel->getEchoPage().getSendField(), { 1119, 258, 35, 26 } },
        { &eq.getControlPanel(), { 120, 39, 1020, 205 } }, { &eq.getSpectrum(), { 129, 48, 1002, 188 } },
        { &reverb.getSpectrumView(), { 368, 42, 479, 180 } }, { &reverb.getSizeKnob(), { 929, 80, 54, 58 } },
        { &reverb.getSizeField(), { 426, 250, 60, 26 } }, { &reverb.getTypeButton (0), { 184, 72, 60, 60 } },
        { &reverb.getTypeButton (3), { 264, 152, 60, 60 } } };
    int row = 0;
    for (const auto& [widget, bounds] : table)
        EXPECT_EQ (widget->getBounds(), bounds) << "row " << row++;
    EXPECT_EQ (comp.getHistory().getPointCount(), 331);
}

// ---- compressor ----------------------------------------------------------------

TEST (CompressorCurve, LevelsMapToPanelPixelsBothWays)
{
    struct Row { P value; P pixel; };
    const Row table[] = { { { -60.0f, -60.0f }, { 10.0f, 194.0f } }, { { 0.0f, 0.0f }, { 195.0f, 9.0f } },
                          { { -30.0f, -15.0f }, { 102.5f, 55.25f } } };
    for (const auto& row : table)
    {
        const auto pixel = CPointPanel::pixelFromValue (row.value);
        EXPECT_NEAR (pixel.x, row.pixel.x, 1.0e-3f);
        EXPECT_NEAR (pixel.y, row.pixel.y, 1.0e-3f);
        const auto back = CPointPanel::valueFromPixel (row.pixel);
        EXPECT_NEAR (back.x, row.value.x, 1.0e-3f);
        EXPECT_NEAR (back.y, row.value.y, 1.0e-3f);
    }
}

TEST (CompressorCurve, PointsFollowThresholdAndRatio)
{
    FXPage t;
    auto& panel = t.panel->getCompressorPage().getPointPanel();
    // Defaults -18 dB and 2:1: the threshold on the diagonal, 0 dB in at -9 dB out.
    EXPECT_EQ (panel.getThresholdPos(), juce::Point<int> (139, 64));
    EXPECT_EQ (panel.getRatioPos(), juce::Point<int> (195, 36));
    EXPECT_EQ (panel.getRatioTip(), "Ratio:2.0");
    EXPECT_FALSE (panel.getCurve().isEmpty());

    // A typed ratio moves the ratio point at the next refresh.
    auto& page = t.panel->getCompressorPage();
    page.getRatioField().setValue (4.0, juce::dontSendNotification);
    page.sliderValueChanged (&page.getRatioField());   // what a drag step or a typed entry tells the page
    EXPECT_FLOAT_EQ (t.list().getParameter (66), 4.0f);
    EXPECT_EQ (panel.getRatioPos().y, (int) CPointPanel::pixelFromValue ({ 0.0f, -13.5f }).y);
}

TEST (CompressorCurve, DraggingThePointsWritesThresholdAndRatio)
{
    FXPage t;
    auto& page = t.panel->getCompressorPage();
    auto& panel = page.getPointPanel();
    const auto thresholdAt = panel.getThresholdPos();
    drag (panel, thresholdAt, thresholdAt + juce::Point<int> (0, 31));   // 10 dB lower
    const float threshold = t.list().getParameter (65);
    EXPECT_NEAR (threshold, CPointPanel::valueFromPixel ({ 0.0f, (float) thresholdAt.y + 31 }).y, 0.01f);
    kittest::runMessages (20);
    EXPECT_NEAR (page.getThresholdField().getValue(), threshold, 0.051);

    // The ratio point dragged onto the threshold's height gives the largest ratio.
    const auto ratioAt = panel.getRatioPos();
    drag (panel, ratioAt, { ratioAt.x, panel.getThresholdPos().y - 1 });
    EXPECT_FLOAT_EQ (t.list().getParameter (66), 8.0f);
    EXPECT_EQ (panel.getDragIndex(), -1);
}

TEST (CompressorCurve, ARatioDragAfterTheThresholdReachedZeroChangesNothing)
{
    FXPage t;
    auto& panel = t.panel->getCompressorPage().getPointPanel();
    for (int row : { 9, 5, 20 })
    {
        t.set (65, -10.0f);
        panel.onThresChanged();
        panel.onMaxOutputChanged();
        const auto ratioAt = panel.getRatioPos().toFloat();
        const auto buttons = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        panel.mouseDown (kittest::mouse (panel, ratioAt, buttons, ratioAt));
        ASSERT_EQ (panel.getDragIndex(), 1);
        // The host moves the threshold to 0 dB while the ratio point is held.
        t.set (65, 0.0f);
        panel.onThresChanged();
        panel.onMaxOutputChanged();
        panel.mouseDrag (kittest::mouse (panel, { ratioAt.x, (float) row }, buttons, ratioAt, true));
        panel.mouseUp (kittest::mouse (panel, { ratioAt.x, (float) row }, {}, ratioAt, true));
        EXPECT_TRUE (std::isfinite (t.list().getParameter (66))) << row;
        EXPECT_FLOAT_EQ (t.list().getParameter (66), 2.0f) << row;
    }
}

TEST (CompressorCurve, ARatioDragOntoTheThresholdsOwnRowGivesTheLargestRatio)
{
    FXPage t;
    auto& panel = t.panel->getCompressorPage().getPointPanel();
    // Thresholds whose row is a whole pixel: the row reads back exactly the threshold.
    for (float threshold : { -12.0f, -24.0f, -36.0f, -48.0f })
    {
        t.setFromHost (65, threshold);
        t.setFromHost (66, 2.0f);
        panel.onThresChanged();
        panel.onMaxOutputChanged();
        const auto ratioAt = panel.getRatioPos();
        drag (panel, ratioAt, { ratioAt.x, panel.getThresholdPos().y });
        EXPECT_FLOAT_EQ (t.list().getParameter (66), 8.0f) << threshold;
        EXPECT_EQ (panel.getRatioPos().y, (int) CPointPanel::pixelFromValue ({ 0.0f, threshold - threshold / 8.0f }).y)
            << threshold;
    }
}

TEST (CompressorPage, MeteringRunsOnlyWhileShownWithTheUnitAndTheRackOn)
{
    FXPage t;
    auto& page = t.panel->getCompressorPage();
    t.set (60, 1.0f);
    t.set (61, 1.0f);
    t.panel->showUnit (0);
    page.getOnOffButton().setToggleState (true, juce::dontSendNotification);
    page.buttonClicked (&page.getOnOffButton());
    EXPECT_TRUE (page.isMetering());
    EXPECT_TRUE (t.rack().compressor.historyWanted.load());

    page.readMeters();
    EXPECT_FALSE (page.getHistory().isWaiting());

    // The rack switched off from elsewhere stops it at the next refresh.
    t.set (60, 0.0f);
    t.list().refreshFlaggedWidgets();
    kittest::runMessages (20);
    EXPECT_FALSE (page.isMetering());
    EXPECT_FALSE (t.rack().compressor.historyWanted.load());
    EXPECT_TRUE (page.getHistory().isWaiting());
    EXPECT_EQ (page.getGainMeter().getLeftLevel(), 0.0f);
    EXPECT_EQ (page.getGainMeter().getRightLevel(), 0.0f);
}

TEST (CompressorPage, AutomaticGainAndReleaseLockTheirControls)
{
    FXPage t;
    auto& page = t.panel->getCompressorPage();
    page.getAutoReleaseButton().setToggleState (true, juce::dontSendNotification);
    page.buttonClicked (&page.getAutoReleaseButton());
    EXPECT_EQ (t.list().getParameter (69), 1.0f);
    EXPECT_FALSE (page.getReleaseKnob().isEnabled());
    EXPECT_FALSE (page.getReleaseField().applicable);

    // Automatic gain from a preset or the host, heard at the refresh.
    t.set (68, 1.0f);
    t.list().refreshFlaggedWidgets();
    kittest::runMessages (20);
    EXPECT_TRUE (page.getAutoGainButton().getToggleState());
    EXPECT_FALSE (page.getMakeupField().applicable);
}

TEST (CompressorHistory, LevelsScrollFromTheRightAndMapOnTheDbScale)
{
    WaveUIGL history;
    history.setBounds (WaveUIGL::waveArea_);
    EXPECT_TRUE (history.isWaiting());
    history.append (-6.0f, -12.0f, -20.0f);
    history.append (-3.0f, -30.0f, -40.0f);
    EXPECT_EQ (history.getReduction().back(), -3.0f);
    EXPECT_EQ (history.getReduction()[(size_t) history.getPointCount() - 2], -6.0f);
    EXPECT_FLOAT_EQ (history.rowFor (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (history.rowFor (-60.0f), 187.0f);
    EXPECT_FLOAT_EQ (history.columnFor (history.getPointCount() - 1), 662.0f);
    EXPECT_FLOAT_EQ (history.columnFor (0), 2.0f);
    history.clearHistory();
    EXPECT_TRUE (history.isWaiting());
    EXPECT_EQ (history.getInput().back(), WaveUIGL::silentDb);
}

// ---- echo ----------------------------------------------------------------------

TEST (EchoFan, LevelsGiveRadiiBetweenTheInnerAndTheCappedOuterRing)
{
    const std::pair<float, float> table[] = { { -100.0f, 48.0f }, { -80.0f, 48.0127f }, { 0.0f, 175.0f },
                                              { 2.0f, 200.4f }, { 20.0f, 200.4f }, { -6.0206f, 111.5f } };
    for (const auto& [db, radius] : table)
        EXPECT_NEAR (DelayPanel::radiusFor (db), radius, 1.0e-3f) << db;
    EXPECT_EQ (DelayPanel::radiusFor (std::nanf ("")), 48.0f);

    DelayPanel fans;
    fans.appendFanLevel (0.0f, -100.0f);
    EXPECT_FLOAT_EQ (fans.getLeftRadii().back(), 175.0f);
    EXPECT_FLOAT_EQ (fans.getLeftRadii().front(), 48.0f);
    fans.flattenFans();
    EXPECT_TRUE (fans.isWaiting());
    EXPECT_FLOAT_EQ (fans.getLeftRadii().back(), 48.0f);
}

TEST (EchoFan, TheFansLiftTheEchoByTenDecibelsAndMostOfTheSendTheyCameThrough)
{
    // An echo level, the send it came through, and the radius its fan reaches.
    struct Row { float echoDb, sendDb, radius; };
    const Row table[] = { { -40.0f, -12.0f, 62.92f }, { -40.0f, 0.0f, 52.02f }, { -20.0f, -30.0f, 200.4f } };
    for (const auto& row : table)
    {
        FXPage t;
        auto& page = t.panel->getEchoPage();
        auto& history = t.rack().delay.history;
        const float echo = juce::Decibels::decibelsToGain (row.echoDb), send = juce::Decibels::decibelsToGain (row.sendDb);
        const auto quiet = kittest::paint (page);
        for (int tick = 0; tick < DelayPanel::angleCount; ++tick)
        {
            for (int i = 0; i < 882; ++i)
                history.updateHistoryStereo (0.5f, 0.5f, echo, echo, 0.01f, 0.01f, send);
            page.readMeters();
        }
        EXPECT_NEAR (page.getFans().getLeftRadii().back(), row.radius, 0.05f) << row.echoDb << " " << row.sendDb;
        EXPECT_NEAR (page.getFans().getLeftRadii().front(), row.radius, 0.05f);
        // The echo meter shows the echo as it is.
        EXPECT_NEAR (page.getSendMeter().getLeftLevel(), row.echoDb, 0.01f);

        // Straight below the left fan's centre (327, 26) the band is filled out to the radius.
        const auto lit = kittest::paint (page);
        const int inside = 26 + (int) row.radius - 4, outside = 26 + (int) row.radius + 4;
        EXPECT_NE (lit.getPixelAt (327, inside), quiet.getPixelAt (327, inside)) << row.echoDb << " " << row.sendDb;
        if (outside < 288)
            EXPECT_EQ (lit.getPixelAt (327, outside), quiet.getPixelAt (327, outside)) << row.echoDb << " " << row.sendDb;
    }
}

TEST (EchoTapPoints, TimeAndPanPlaceAPointOnItsRingAndSnapBack)
{
    using Fan = PointsPanel::FanSector;
    // Pan -100 on the left end of the base line, 0 straight up, 100 on the right end.
    EXPECT_EQ (Fan::positionFor (0, -100.0f), juce::Point<int> (177, 200));
    EXPECT_EQ (Fan::positionFor (0, 0.0f), juce::Point<int> (201, 177));
    EXPECT_EQ (Fan::positionFor (7, 100.0f), juce::Point<int> (401, 200));

    struct Row { juce::Point<int> target; int step; float pan; };
    const Row table[] = { { { 200, 170 }, 0, 0.0f }, { { 200, -100 }, 7, 0.0f }, { { 100, 200 }, 3, -100.0f },
                          { { 300, 200 }, 3, 100.0f } };
    for (const auto& row : table)
    {
        auto at = row.target;
        int step = -1;
        float pan = 1000.0f;
        ASSERT_TRUE (Fan::snapTo (at, step, pan));
        EXPECT_EQ (step, row.step);
        EXPECT_NEAR (pan, row.pan, 1.0e-3f);
    }
    auto below = juce::Point<int> (200, 201);
    int step = 0;
    float pan = 0.0f;
    EXPECT_FALSE (Fan::snapTo (below, step, pan));
}

TEST (EchoTapPoints, APressWithoutHoverSelectsAndDragsItsTap)
{
    FXPage t;
    t.set (135, 1.0f);   // tap 0 exists
    t.set (136, 1.0f);   // and tap 1
    t.set (147, 4.0f);
    t.set (159, 0.0f);
    auto& page = t.panel->getEchoPage();
    t.set (148, 4.0f);
    t.set (160, 60.0f);
    auto& points = page.getPointsPanel();
    points.resized();
    ASSERT_TRUE (points.isPointShown (0));
    // Hover tap 1, then press tap 0 with no hover over it first.
    const auto tap1 = (points.getPointPosition (1) + juce::Point<int> (9, 9)).toFloat();
    points.mouseMove (kittest::mouse (points, tap1, {}, tap1));
    ASSERT_EQ (points.getSelectedTap(), 1);

    const auto centre = points.getPointPosition (0) + juce::Point<int> (9, 9);
    drag (points, centre, centre + juce::Point<int> (0, -26));   // one ring further out
    EXPECT_EQ (points.getSelectedTap(), 0);
    EXPECT_EQ (t.list().getParameter (147), 5.0f);
    kittest::runMessages (20);
    ASSERT_NE (page.getTimeField(), nullptr);
    EXPECT_EQ (page.getTimeField()->paramId, 147);
    EXPECT_EQ (page.getTimeField()->getValue(), 5.0);
}

TEST (EchoTapPoints, ADoubleClickAddsTheLowestFreeTap)
{
    FXPage t;
    auto& points = t.panel->getEchoPage().getPointsPanel();
    const int before = points.getSelectedTap();
    int free = 0;
    while (t.list().getParameter (135 + free) > 0.5f)
        ++free;
    ASSERT_LT (free, 6);
    const auto at = juce::Point<float> (210.0f + 30.0f, 209.0f);   // level with the centre, right of it
    points.mouseDoubleClick (kittest::mouse (points, at, {}, at, false, 2));
    EXPECT_EQ (t.list().getParameter (135 + free), 1.0f);
    EXPECT_EQ (t.list().getParameter (141 + free), 1.0f);
    EXPECT_NEAR (t.list().getParameter (159 + free), 100.0f, 1.0e-3f);
    EXPECT_EQ (t.list().getParameter (147 + free), 1.0f);
    EXPECT_EQ (points.getSelectedTap(), free);
    EXPECT_NE (before, free);
}

// ---- EQ ------------------------------------------------------------------------

TEST (EQPoints, FrequencyAndGainMapToPanelPixels)
{
    struct Row { float frequency, gain; int type; juce::Point<int> at; };
    const Row table[] = { { 1000.0f, 6.0f, EQControlPanel::peak, { 577, 71 } },
                          { 20.0f, 18.0f, EQControlPanel::lowShelf, { 10, 9 } },
                          { 20000.0f, -18.0f, EQControlPanel::highShelf, { 1010, 195 } },
                          { 1000.0f, 12.0f, EQControlPanel::lowCut, { 577, EQControlPanel::zeroDbY() } },
                          { 10.0f, 0.0f, EQControlPanel::highCut, { 9, EQControlPanel::zeroDbY() } } };
    for (const auto& row : table)
        EXPECT_EQ (EQControlPanel::pointFor (row.frequency, row.gain, row.type), row.at) << row.frequency;
    EXPECT_NEAR (EQControlPanel::pixelToFrequency (9.0f), 20.0f, 1.0e-3f);
    EXPECT_NEAR (EQControlPanel::pixelToDb (9.0f), 18.0f, 1.0e-4f);
    EXPECT_NEAR (EQControlPanel::dbToPixel (-18.0f), 196.0f, 1.0e-3f);
}

TEST (EQPoints, DoubleClickCreatesAPeakAndADragMovesIt)
{
    FXPage t;
    auto& page = t.panel->getEQPage();
    auto& panel = page.getControlPanel();
    int free = 0;
    while (t.list().getParameter (115 + free) > 0.5f)
        ++free;
    ASSERT_LT (free, 8);
    const auto at = juce::Point<float> (577.0f, 71.0f);
    panel.mouseDoubleClick (kittest::mouse (panel, at, {}, at, false, 2));
    EXPECT_EQ (t.list().getParameter (115 + free), 1.0f);
    EXPECT_EQ (t.list().getParameter (75 + free), (float) EQControlPanel::peak);
    EXPECT_NEAR (t.list().getParameter (83 + free), 1000.0f, 15.0f);
    EXPECT_NEAR (t.list().getParameter (99 + free), 6.0f, 0.2f);
    EXPECT_EQ (panel.getSelectedBand(), free);

    // Shift-drag: gain only, 0.36 dB per pixel.
    drag (panel, panel.getPoint (free), panel.getPoint (free) + juce::Point<int> (40, 10), juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (t.list().getParameter (99 + free), 6.0f - 3.6f, 0.25f);
    EXPECT_NEAR (t.list().getParameter (83 + free), 1000.0f, 15.0f);
    kittest::runMessages (20);
    ASSERT_NE (page.getGainField(), nullptr);
    EXPECT_EQ (page.getGainField()->paramId, 99 + free);
    EXPECT_NEAR (page.getGainField()->getValue(), t.list().getParameter (99 + free), 0.051);
}

TEST (EQPoints, AParameterChangeMovesThePointAtTheNextRefresh)
{
    FXPage t;
    auto& page = t.panel->getEQPage();
    t.set (115, 1.0f);
    t.set (75, (float) EQControlPanel::peak);
    t.set (83, 1000.0f);
    t.set (99, 6.0f);
    page.refreshDisplay();
    EXPECT_EQ (page.getControlPanel().getPoint (0), juce::Point<int> (577, 71));
    const auto& summed = page.getControlPanel().getSummedResponse();
    EXPECT_NEAR (*std::max_element (summed.begin(), summed.end()), 6.0f, 0.5f);
}

TEST (EQSpectrum, BothSpectraAreWhiteLinesOnANinetyDecibelScaleWithZeroAtTheTop)
{
    EQSpectrum spectrum;
    spectrum.setBounds (0, 0, 1002, 188);
    const float fftLength = 2048.0f;
    // The input flat at -80 dB, the output flat at -45 dB: the output's line halfway down.
    auto flat = [fftLength] (float db) { return std::vector<float> (501, fftLength * juce::Decibels::decibelsToGain (db)); };
    spectrum.setSpectra (flat (-80.0f), flat (-45.0f), (int) fftLength);
    const auto painted = kittest::paint (spectrum);
    const int x = 525;   // between the 700 and 800 Hz grid lines
    auto brightest = [&painted, x] (int from, int to)
    {
        int row = from;
        for (int y = from; y < to; ++y)
            if (painted.getPixelAt (x, y).getAlpha() > painted.getPixelAt (x, row).getAlpha())
                row = y;
        return row;
    };
    struct Row { float db; int from, to; };
    const Row lines[] = { { -45.0f, 0, 130 }, { -80.0f, 130, 188 } };
    juce::uint8 alphas[2] {};
    for (int i = 0; i < 2; ++i)
    {
        const auto& line = lines[i];
        const int row = brightest (line.from, line.to);
        EXPECT_NEAR (row, -line.db / 90.0f * 188.0f, 1.0f) << line.db;
        const auto pixel = painted.getPixelAt (x, row);
        EXPECT_EQ (pixel.getRed(), pixel.getBlue()) << line.db << ": white, not tinted";
        EXPECT_EQ (pixel.getGreen(), pixel.getBlue()) << line.db;
        alphas[i] = pixel.getAlpha();
    }
    EXPECT_GT (alphas[0], alphas[1]) << "the output's line stands out over the input's";
}

// ---- reverb -------------------------------------------------------------------------

TEST (ReverbWaterfall, RowsStepRightAndDownWithFadingAlpha)
{
    struct Row { int j, left, start, right, base; };
    const Row rows[] = { { 0, 11, 11, 368, 124 }, { 11, 0, 121, 478, 179 } };
    for (const auto& r : rows)
    {
        EXPECT_EQ (IRSpectrumUI::leftEnd (r.j), r.left);
        EXPECT_EQ (IRSpectrumUI::spectrumStart (r.j), r.start);
        EXPECT_EQ (IRSpectrumUI::rightEnd (r.j), r.right);
        EXPECT_EQ (IRSpectrumUI::baseline (r.j), r.base);
    }
    struct Alpha { int j, p, byte; };
    const Alpha alphas[] = { { 0, 0, 255 }, { 11, 0, 25 }, { 0, 3, 25 }, { 1, 3, 51 }, { 2, 3, 76 }, { 3, 3, 255 },
                             { 11, 3, (int) ((1.0f - 8.0f * 0.9f / 11.0f) * 255.996f) } };
    for (const auto& a : alphas)
        EXPECT_EQ ((int) IRSpectrumUI::alphaByte (a.j, a.p), a.byte) << a.j << " " << a.p;
    const int heights[] = { 125, 106, 90, 76, 65, 55, 47, 40, 34 };
    for (int s = 0; s < 9; ++s)
        EXPECT_EQ (IRSpectrumUI::curveHeight (s), heights[s]);
}

TEST (ReverbWaterfall, ADecayingResponseDrawsNineCurvesAndAShortOneReadsNothingPastItsEnd)
{
    for (int length : { 44100, 3724, 3000, 100, 0 })
    {
        juce::AudioBuffer<float> response (1, juce::jmax (1, length));
        response.clear();
        juce::Random random (7);
        for (int i = 0; i < length; ++i)
            response.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-(float) i / 8000.0f));
        if (length == 0)
            response.setSize (1, 0);
        IRSpectrumUI view;
        view.setPreDelayRows (length == 44100 ? 0 : 3);
        view.updateIRData (response, 44100.0f);
        view.updatePaths();
        ASSERT_EQ (view.getSliceCount(), 9) << length;
        for (int s = 0; s < 9; ++s)
            for (double v : view.getSlice (s))
                ASSERT_TRUE (std::isfinite (v)) << length;
        for (int j = 0; j < 12; ++j)
            EXPECT_FALSE (view.getRow (j).isEmpty()) << length << " row " << j;
    }
}

TEST (ReverbPage, EachTypeNamesItselfLightsItsButtonAndDrawsItsOwnWaterfall)
{
    FXPage t;
    auto& page = t.panel->getReverbPage();
    auto& view = page.getSpectrumView();
    struct Row { int type; const char* label; };
    const Row table[] = { { 0, "Room" }, { 3, "Large Hall" }, { 1, "Small Hall" }, { 2, "Hall" } };
    ASSERT_TRUE (waitForWaterfall (page));
    auto picture = kittest::paint (view);
    for (const auto& row : table)
    {
        // The host or a preset changes the type: no click.
        t.setFromHost (198, (float) row.type);
        ASSERT_TRUE (waitForWaterfall (page)) << row.label;
        EXPECT_EQ (page.getTypeText(), row.label);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ (page.getTypeButton (b).getToggleState(), b == row.type) << row.label << " button " << b;
        const auto next = kittest::paint (view);
        int changed = 0;
        for (int y = 0; y < next.getHeight(); ++y)
            for (int x = 0; x < next.getWidth(); ++x)
                changed += next.getPixelAt (x, y) != picture.getPixelAt (x, y) ? 1 : 0;
        EXPECT_GT (changed, 100) << row.label << ": the waterfall shows the new response";
        picture = next;
    }

    // A click on a type button writes the type.
    t.click (page.getTypeButton (0));
    EXPECT_EQ (t.list().getParameter (198), 0.0f);
    EXPECT_EQ (page.getTypeText(), "Room");

    // A size from the host moves the knob and the field at the next refresh.
    t.setFromHost (199, 40.0f);
    EXPECT_EQ (page.getSizeKnob().getValue(), 40.0);
    EXPECT_EQ (page.getSizeField().getValue(), 40.0);
}

// A drag on a knob that shapes the reverb's response moves the knob's field
// step by step, but the response (a copy of the whole room, sized and
// shelved) is made once, when the knob is let go; then the reverb sounds as
// one set to the released value.
TEST (ReverbPage, ADragOnSizePreDelayBassOrTrebleRebuildsTheResponseOnceOnRelease)
{
    struct Row
    {
        const char* name;
        KVKnob& (KVReverbUIV1::*knob)();
        int id, switchId;      // the shelf's switch, on before the drag (0: none)
        int pixelsUp;          // 42 steps of a pixel each
    };
    const Row rows[] = {
        { "size", &KVReverbUIV1::getSizeKnob, 199, 0, -1 },
        { "pre-delay", &KVReverbUIV1::getPreDelayKnob, 200, 0, 1 },
        { "bass", &KVReverbUIV1::getBassKnob, 201, 196, 1 },
        { "treble", &KVReverbUIV1::getTrebleKnob, 202, 197, -1 },
    };
    for (const auto& row : rows)
    {
        FXPage t;
        t.fixture.prepare (44100.0);
        if (row.switchId != 0)
            t.set (row.switchId, 1.0f);
        auto& page = t.panel->getReverbPage();
        auto& knob = (page.*row.knob)();
        auto& reverb = t.rack().reverb;
        const float valueBefore = t.list().getParameter (row.id);

        // The audio runs on while the knob moves: each step is followed by a
        // block, at whose end the parameter changes reach the units.
        auto block = [&t]
        {
            t.fixture.process (512);
            if (auto* worker = t.list().buildWorker)
                worker->waitUntilIdle();
        };
        block();
        const int loadsBefore = reverb.getResponseLoads();
        const juce::Point<float> down { 27.0f, 29.0f };
        const auto buttons = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        knob.mouseDown (kittest::mouse (knob, down, buttons, down));
        for (int step = 1; step <= 42; ++step)
        {
            knob.mouseDrag (kittest::mouse (knob, down.translated (0.0f, (float) (-row.pixelsUp * step)), buttons, down, true));
            block();
            ASSERT_EQ (reverb.getResponseLoads(), loadsBefore) << row.name << " step " << step;
        }
        const float released = (float) knob.getValue();
        ASSERT_GT (std::abs (released - valueBefore), 5.0f) << row.name << ": the drag moved the knob";
        EXPECT_EQ (t.list().getParameter (row.id), valueBefore) << row.name << ": nothing written while dragging";
        knob.mouseUp (kittest::mouse (knob, down.translated (0.0f, (float) (-row.pixelsUp * 42)), {}, down, true));
        block();
        EXPECT_EQ (reverb.getResponseLoads(), loadsBefore + 1) << row.name;
        EXPECT_EQ (t.list().getParameter (row.id), released) << row.name;

        // A reverb given the page's settings as they now stand.
        auto setting = [&] (int id) { return t.list().getParameter (id); };
        KVReverbV1 reference;
        reference.prepareToPlay (44100.0f, 512);
        reference.setOn (true);
        reference.setType ((int) setting (198));
        reference.setRoomSize ((int) setting (199));
        reference.setPreDelayMs ((int) setting (200));
        reference.setBassOn (setting (196) > 0.5f);
        reference.setTrebleOn (setting (197) > 0.5f);
        reference.setBassGain (setting (201));
        reference.setTrebleGain (setting (202));
        reference.setVolumeDb (setting (203));
        reference.setSendDb (setting (204));
        // The engines take responses in the background: ask until both answer
        // alike. The answers last 0.56 s, past the longest pre-delay there is.
        float difference = 1.0f;
        for (int attempt = 0; attempt < 400 && difference > 1e-5f; ++attempt)
        {
            difference = largestAnswerDifference (reverbImpulseAnswer (reverb, 48), reverbImpulseAnswer (reference, 48));
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
        EXPECT_LE (difference, 1e-5f) << row.name;
        const auto answer = reverbImpulseAnswer (reference, 48);
        EXPECT_GT (*std::max_element (answer.begin(), answer.end()), 1e-4f) << row.name << ": not two silent reverbs";
    }
}

// The reverb takes a change at the end of the next audio block, after the
// page has heard of it. Whatever moved the setting (a drag, a typed value,
// the wheel, a reset, a shelf switch, the host, a learned controller), the
// waterfall ends on the picture that a page opened afresh at the new settings
// shows: while the audio runs, after the host stopped calling for blocks, and
// before any preparation.
TEST (ReverbPage, TheWaterfallEndsOnTheResponseTheControlsGiveWhateverMovedThem)
{
    enum class Audio { runs, stopped, neverPrepared };
    using Change = std::function<void (FXPage&, KVReverbUIV1&)>;
    struct Row
    {
        const char* name;
        std::vector<std::pair<int, float>> before;   // settings before the change
        Change change;
        Audio audio;
    };
    const juce::Point<float> centre { 27.0f, 29.0f };
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    auto dragKnob = [=] (KVKnob& (KVReverbUIV1::*knob)(), int pixelsUp) -> Change
    {
        return [=] (FXPage&, KVReverbUIV1& page)
        {
            auto& k = (page.*knob)();
            k.mouseDown (kittest::mouse (k, centre, left, centre));
            for (int step = 1; step <= 5; ++step)
                k.mouseDrag (kittest::mouse (k, centre.translated (0.0f, (float) (-pixelsUp * step) / 5.0f), left, centre, true));
            k.mouseUp (kittest::mouse (k, centre.translated (0.0f, (float) -pixelsUp), {}, centre, true));
        };
    };
    const Change typeSize = [=] (FXPage&, KVReverbUIV1& page)
    {
        auto& field = page.getSizeField();
        field.mouseDown (kittest::press (field, left, { 30.0f, 13.0f }));
        field.mouseUp (kittest::press (field, {}, { 30.0f, 13.0f }));
        auto* editor = field.entry.getCurrentTextEditor();
        ASSERT_NE (editor, nullptr) << "a click opens the field for typing";
        editor->setText ("40");
        field.entry.hideEditor (false);
    };
    const Change wheelBass = [=] (FXPage&, KVReverbUIV1& page)
    {
        auto& knob = page.getBassKnob();
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = 1.0f;
        knob.mouseWheelMove (kittest::press (knob, {}, centre), wheel);
    };
    const Change resetSize = [=] (FXPage&, KVReverbUIV1& page)
    {
        auto& knob = page.getSizeKnob();
        const auto ctrl = left.withFlags (juce::ModifierKeys::ctrlModifier);
        knob.mouseDown (kittest::mouse (knob, centre, ctrl, centre));
        knob.mouseUp (kittest::mouse (knob, centre, juce::ModifierKeys::ctrlModifier, centre));
    };
    const Change clickTreble = [] (FXPage& t, KVReverbUIV1& page) { t.click (page.getTrebleSwitch()); };
    const Change clickBass = [] (FXPage& t, KVReverbUIV1& page) { t.click (page.getBassSwitch()); };
    const Change sizeFromHost = [] (FXPage& t, KVReverbUIV1&) { t.setFromHost (199, 30.0f); };
    // Controller 20 learned for the size, then moved: the parameter changes on the audio thread.
    const Change sizeFromController = [] (FXPage& t, KVReverbUIV1&)
    {
        t.list().setControllerRow (4 + 20, 199);
        std::thread audio ([&t]
        {
            t.fixture.process (512);   // takes the learned row
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 20, 20), 0);
            t.fixture.process (512, midi);
        });
        audio.join();
    };

    const Row rows[] = {
        { "size drag", {}, dragKnob (&KVReverbUIV1::getSizeKnob, -30), Audio::runs },
        { "bass drag", { { 196, 1.0f } }, dragKnob (&KVReverbUIV1::getBassKnob, 25), Audio::runs },
        { "treble drag", { { 197, 1.0f } }, dragKnob (&KVReverbUIV1::getTrebleKnob, -25), Audio::runs },
        { "typed size", {}, typeSize, Audio::runs },
        { "bass wheel", { { 196, 1.0f } }, wheelBass, Audio::runs },
        { "size reset", { { 199, 40.0f } }, resetSize, Audio::runs },
        { "treble switch", { { 202, 12.0f } }, clickTreble, Audio::runs },
        { "size from the host", {}, sizeFromHost, Audio::runs },
        { "size from a learned controller", {}, sizeFromController, Audio::runs },
        { "size drag, audio stopped", {}, dragKnob (&KVReverbUIV1::getSizeKnob, -30), Audio::stopped },
        { "bass switch, audio stopped", { { 201, -12.0f } }, clickBass, Audio::stopped },
        { "size drag, never prepared", {}, dragKnob (&KVReverbUIV1::getSizeKnob, -30), Audio::neverPrepared },
        { "bass drag, never prepared", { { 196, 1.0f } }, dragKnob (&KVReverbUIV1::getBassKnob, 25), Audio::neverPrepared },
    };
    for (const auto& row : rows)
    {
        FXPage t;
        t.panel->showUnit (KVFXUnitPage::reverbUnit);
        auto& page = t.panel->getReverbPage();
        if (row.audio != Audio::neverPrepared)
            t.fixture.prepare (44100.0);
        for (const auto& [id, value] : row.before)
            t.set (id, value);
        settleReverbPage (t, row.audio != Audio::neverPrepared);
        const auto before = kittest::paint (page.getSpectrumView());

        row.change (t, page);
        settleReverbPage (t, row.audio == Audio::runs);
        const auto after = kittest::paint (page.getSpectrumView());

        const auto expected = freshWaterfall (t, 44100.0);

        if (kittest::samePixels (before, expected))
        {
            ADD_FAILURE() << row.name << ": the change left the response as it was";
            continue;
        }
        EXPECT_TRUE (kittest::samePixels (after, expected)) << row.name;
    }
}

// A burst of wheel notches on a knob of the Large Hall with both shelves on
// (each notch a change written at once): the waterfall ends on the picture a
// page opened afresh at the last notch's values shows, and the responses made
// for the picture alone (sized and shelved apart from the reverb's own) are
// not one per notch: a notch that came while one was being made replaces
// every notch before it. While the audio runs, after the host stopped
// calling for blocks, and before any preparation.
TEST (ReverbPage, ABurstOfWheelNotchesEndsOnTheLastNotchsPictureWithoutShapingAResponsePerNotch)
{
    enum class Audio { runs, stopped, neverPrepared };
    struct Row
    {
        const char* name;
        KVKnob& (KVReverbUIV1::*knob)();
        float notch;   // a wheel notch's delta, as a mouse wheel gives it
        Audio audio;
    };
    const Row rows[] = {
        { "size down, audio stopped", &KVReverbUIV1::getSizeKnob, -0.2f, Audio::stopped },
        { "bass up, audio runs", &KVReverbUIV1::getBassKnob, 0.2f, Audio::runs },
        { "treble down, never prepared", &KVReverbUIV1::getTrebleKnob, -0.2f, Audio::neverPrepared },
    };
    constexpr int notches = 10;
    for (const auto& row : rows)
    {
        FXPage t;
        t.panel->showUnit (KVFXUnitPage::reverbUnit);
        auto& page = t.panel->getReverbPage();
        if (row.audio != Audio::neverPrepared)
            t.fixture.prepare (44100.0);
        for (auto [id, value] : { std::pair<int, float> { 198, 3.0f }, { 196, 1.0f }, { 197, 1.0f }, { 201, 6.0f }, { 202, 4.0f } })
            t.set (id, value);
        settleReverbPage (t, row.audio != Audio::neverPrepared);
        const auto before = kittest::paint (page.getSpectrumView());
        const int shapedBefore = t.rack().reverb.getResponsesShapedForCopies();

        // Notches a few milliseconds apart, as a wheel sends them (the knob
        // takes one notch per event time).
        auto& knob = (page.*row.knob)();
        const float valueBefore = (float) knob.getValue();
        const juce::Point<float> centre { 27.0f, 29.0f };
        const auto start = juce::Time::getCurrentTime();
        for (int n = 1; n <= notches; ++n)
        {
            const auto when = start + juce::RelativeTime::milliseconds (8 * n);
            juce::MouseWheelDetails wheel {};
            wheel.deltaY = row.notch;
            knob.mouseWheelMove (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, {},
                                                   juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                                   &knob, &knob, when, centre, when, 0, false),
                                 wheel);
        }
        ASSERT_GT (std::abs ((float) knob.getValue() - valueBefore), 5.0f) << row.name << ": the notches moved the knob";
        settleReverbPage (t, row.audio == Audio::runs);
        const auto after = kittest::paint (page.getSpectrumView());
        const int shaped = t.rack().reverb.getResponsesShapedForCopies() - shapedBefore;

        const auto expected = freshWaterfall (t, 44100.0);
        ASSERT_FALSE (kittest::samePixels (before, expected)) << row.name << ": the notches left the response as it was";
        EXPECT_TRUE (kittest::samePixels (after, expected)) << row.name;
        EXPECT_GE (shaped, 1) << row.name;
        EXPECT_LE (shaped, notches / 2) << row.name << ": responses made for the picture";
    }
}

// A page shown before the host prepared the plug-in, with both shelves on,
// shows the room the reverb plays once prepared at the host's rate.
TEST (ReverbPage, APageShownBeforeThePreparationShowsTheShelvedResponseThePreparedReverbPlays)
{
    FXPage t;
    t.panel->showUnit (KVFXUnitPage::reverbUnit);
    auto& view = t.panel->getReverbPage().getSpectrumView();
    t.set (196, 1.0f);
    t.set (201, 18.0f);
    t.set (197, 1.0f);
    t.set (202, -18.0f);
    settleReverbPage (t, false);
    const auto before = kittest::paint (view);

    t.fixture.prepare (96000.0);
    settleReverbPage (t, true);
    const auto after = kittest::paint (view);

    // The shelves shape the room at its own rate, so the host's rate leaves
    // the picture as it was before the preparation.
    const auto expected = freshWaterfall (t, 96000.0);
    EXPECT_TRUE (kittest::samePixels (before, expected));
    EXPECT_TRUE (kittest::samePixels (after, expected));
}

// ---- painting -----------------------------------------------------------------------

TEST (FXPagePainting, EachDisplayDrawsItsDataWhereItsScalePutsIt)
{
    // What each display is fed, the page pixel its scale puts that at, and one the data leaves alone.
    struct Row
    {
        int unit;
        std::function<void (FXPage&)> feed;
        juce::Point<int> inside, outside;
    };
    const Row table[] = {
        // Output at -24 dB: its line at row 48 + 24 / 60 x 187; nothing between the -3 dB reduction and the -12 dB input.
        { 0, [] (FXPage& t) {
              for (int i = 0; i < 400; ++i)
                  t.panel->getCompressorPage().getHistory().append (-3.0f, -12.0f, -24.0f); },
          { 900, 123 }, { 900, 70 } },
        // A peak of +6 dB at 1 kHz: its point at (577, 71) in the panel at (120, 39); nothing below the 0 dB line.
        { 1, [] (FXPage& t) {
              t.set (115, 1.0f);
              t.set (75, (float) EQControlPanel::peak);
              t.set (83, 1000.0f);
              t.set (99, 6.0f);
              t.panel->getEQPage().refreshDisplay(); },
          { 697, 110 }, { 697, 189 } },
        // -6 dB on both fans: out to 111.5 pixels from (327, 26).
        { 2, [] (FXPage& t) {
              for (int i = 0; i < DelayPanel::angleCount; ++i)
                  t.panel->getEchoPage().getFans().appendFanLevel (-6.0f, -6.0f); },
          { 327, 126 }, { 327, 151 } } };
    for (const auto& row : table)
    {
        FXPage t;
        t.panel->showUnit (row.unit);
        const auto before = kittest::paint (*t.panel);
        row.feed (t);
        const auto after = kittest::paint (*t.panel);
        EXPECT_NE (after.getPixelAt (row.inside.x, row.inside.y), before.getPixelAt (row.inside.x, row.inside.y)) << row.unit;
        EXPECT_EQ (after.getPixelAt (row.outside.x, row.outside.y), before.getPixelAt (row.outside.x, row.outside.y)) << row.unit;
    }
}

TEST (EchoPage, ThreeMetersShowTheInputTheEchoAndTheReverbSend)
{
    FXPage t;
    auto& page = t.panel->getEchoPage();
    struct Row { FXMeter* meter; juce::Rectangle<int> bounds; };
    const Row table[] = { { &page.getInMeter(), { 1119, 43, 35, 201 } },
                          { &page.getSendReverbMeter(), { 1165, 43, 35, 201 } },
                          { &page.getSendMeter(), { 1211, 43, 35, 201 } } };
    for (const auto& row : table)
        EXPECT_EQ (row.meter->getBounds(), row.bounds);

    // A loud input, a quieter echo, a quieter still reverb send: each meter shows its own.
    auto& history = t.rack().delay.history;
    for (int i = 0; i < 882 * 4; ++i)
        history.updateHistoryStereo (0.5f, 0.5f, 0.1f, 0.1f, 0.02f, 0.02f, 1.0f);
    page.readMeters();
    const float in = page.getInMeter().getLeftLevel(), echo = page.getSendMeter().getLeftLevel(),
                send = page.getSendReverbMeter().getLeftLevel();
    EXPECT_GT (in, echo + 6.0f);
    EXPECT_GT (echo, send + 6.0f);
    EXPECT_GT (send, FXMeter::minDb);
}

// ---- meters of every page --------------------------------------------------

TEST (FXPageMeters, EveryStereoMeterShowsEachChannelOnItsOwnBar)
{
    // Left 12 dB louder than right, and each meter of a page at its own level:
    // a page that gives one channel's level to both bars, or one meter's
    // level to another, is caught.
    constexpr float apart = 12.04f;
    struct Row
    {
        const char* name;
        std::function<void (FXPage&)> feed;
        std::function<std::vector<std::pair<FXMeter*, float>> (FXPage&)> meters;   // meter and its left level (dB)
    };
    const Row table[] = {
        { "compressor",
          [] (FXPage& t) {
              auto& c = t.rack().compressor;
              c.lastChannelCount = 2;
              const float peaks[] = { 0.5f, 0.125f, 0.25f, 0.0625f };
              KVWaveHistory* rings[] = { &c.inputLeft, &c.inputRight, &c.outputLeft, &c.outputRight };
              for (int i = 0; i < 4; ++i)
              {
                  rings[i]->accumulate (peaks[i]);
                  rings[i]->insert();
              }
              c.gainReduction.accumulate (0.5f);
              c.gainReduction.insert();
              auto& page = t.panel->getCompressorPage();
              for (int tick = 0; tick < 4; ++tick)   // the bars move every fourth tick
                  page.readMeters();
          },
          [] (FXPage& t) {
              auto& page = t.panel->getCompressorPage();
              return std::vector<std::pair<FXMeter*, float>> { { &page.getInMeter(), -6.02f }, { &page.getOutMeter(), -12.04f } };
          } },
        { "echo",
          [] (FXPage& t) {
              auto& history = t.rack().delay.history;
              for (int i = 0; i < 882; ++i)
                  history.updateHistoryStereo (0.5f, 0.125f, 0.25f, 0.0625f, 0.1f, 0.025f, 1.0f);
              t.panel->getEchoPage().readMeters();
          },
          [] (FXPage& t) {
              auto& page = t.panel->getEchoPage();
              return std::vector<std::pair<FXMeter*, float>> {
                  { &page.getInMeter(), -6.02f }, { &page.getSendMeter(), -12.04f }, { &page.getSendReverbMeter(), -20.0f } };
          } },
        { "reverb",
          [] (FXPage& t) {
              auto& history = t.rack().reverb.history;
              const float peaks[] = { 0.5f, 0.125f, 0.25f, 0.0625f };
              for (int i = 0; i < 4; ++i)
              {
                  history[(size_t) i].accumulate (peaks[i]);
                  history[(size_t) i].insert();
              }
              t.panel->getReverbPage().readMeters();
          },
          [] (FXPage& t) {
              auto& page = t.panel->getReverbPage();
              return std::vector<std::pair<FXMeter*, float>> { { &page.getInMeter(), -6.02f }, { &page.getOutMeter(), -12.04f } };
          } },
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.name);
        FXPage t;
        row.feed (t);
        for (const auto& [meter, left] : row.meters (t))
        {
            SCOPED_TRACE (meter->getTooltip().toStdString());
            EXPECT_NEAR (meter->getLeftLevel(), left, 0.05f);
            EXPECT_NEAR (meter->getRightLevel(), left - apart, 0.05f);
            // Drawn: the left bar at the meter's left edge stands taller than the right one.
            const auto painted = kittest::paint (*meter);
            auto litRows = [&painted] (int x) {
                int rows = 0;
                for (int y = 0; y < painted.getHeight(); ++y)
                    rows += painted.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
                return rows;
            };
            EXPECT_GT (litRows (6), litRows (meter->getWidth() - 6) + 10);
            EXPECT_GT (litRows (meter->getWidth() - 6), 0);
        }
    }
}

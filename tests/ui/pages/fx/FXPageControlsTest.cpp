/*
 * Drives the effects and amp pages through simulated clicks, drags, typed text and host parameter
 * writes, then checks the parameter list, the sound units in the rack and the painted pixels
 * against each other. Most tests start from a fresh Effects fixture, which owns the panel and
 * reaches the rack and the parameter list. Changes are checked both ways: a widget must write its
 * parameter, and a parameter written from outside must move its widget. Several tests destroy and
 * rebuild the panel to see what a page picks up when it is constructed. The order of steps matters
 * throughout: a point has to be laid out before it can be hovered, and the EQ's band row shows
 * whichever band was selected last.
 */
#include "fx/KVDelayV1.h"
#include "fx/KVEQV1.h"
#include "fx/KVReverbV1.h"
#include "params/LocalParameters.h"
#include "presets/KVPresetManager.h"
#include "support/ProcessorFixture.h"
#include "ui/KitTestSupport.h"
#include "ui/foundation/FXRoundPoint.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/fx/FXPanelWrapped.h"
#include "ui/pages/settings/FXPresetSaveDialog.h"
#include "ui/pages/amp/KVAmpPanel.h"
#include "ui/pages/settings/KVPresetLoadingWindow.h"
#include "ui/pages/settings/PresetComponent.h"
#include "ui/pages/PageTestSupport.h"
#include "ui/pages/settings/PresetContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <sstream>

// The preset bars, the send locks and the EQ's band row of the amp and effects pages.

namespace
{
// Each value is the parameter id of band 0, and band b adds b. The blocks lie 8 apart, one id for
// each of the eight bands, so idGain + 3 is 102 and b must stay within 0 to 7 or it runs into the
// next block.
enum { idType = 75, idFreq = 83, idQ = 91, idGain = 99, idOrder = 107, idActivated = 115, idEnabled = 123 };

// Adds the EQ band helpers to the shared page fixture. The tests count on the exact settings that
// peakBand leaves behind, so a change to its numbers changes what they expect.
struct Effects : pagetest::FXPage
{
    /** Band b as a peak at 1 kHz / 2^(3 - b) (b 3 at 1 kHz), +6 dB, Q 1, selected by hovering its point. */
    KVEQUIV1& peakBand (int b)
    {
        set (idType + b, 2.0f);
        // The bands fall an octave apart: band 0 at 125 Hz, 1 at 250, 2 at 500, 3 at 1000, 4 at
        // 2000 and 5 at 4000. Later checks use these frequencies as their starting points.
        set (idFreq + b, 1000.0f * std::pow (2.0f, (float) (b - 3)));
        set (idGain + b, 6.0f);
        set (idQ + b, 1.0f);
        set (idEnabled + b, 1.0f);
        // Activated last, so that the band already has its type, frequency, gain and Q when it
        // appears.
        set (idActivated + b, 1.0f);
        auto& page = panel->getEQPage();
        // The refresh has to come before the hover, because hover asks the panel where the band's
        // point now lies.
        page.refreshDisplay();
        hover (page, b);
        return page;
    }
    // Sends a mouse move with no button held to the centre of band b's point, then lets the
    // message loop run so that the page has caught up before the caller reads it. Selection is the
    // wanted side effect; no parameter is meant to change.
    void hover (KVEQUIV1& page, int b)
    {
        auto& points = page.getControlPanel();
        const auto at = points.getPoint (b).toFloat();
        points.mouseMove (kittest::mouse (points, at, {}, at, false));
        kittest::runMessages (20);
    }
    /** What typing a value into a field and pressing return does. */
    static void type (KVTextSlider& field, double value)
    {
        // The synchronous notification makes the field's listeners run before this returns, so a
        // caller can check the parameter on the next line.
        field.entry.setText (juce::String (value), juce::sendNotificationSync);
    }

};
} // namespace

// ---- preset bars -----------------------------------------------------------------

TEST (FXPresetBars, EachUnitPageStepsItsOwnPresetKindFromTheSamePlace)
{
    Effects t;
    struct Row { int unit; PresetType kind; const char* title; };
    const Row table[] = { { KVFXUnitPage::compressorUnit, compressorPreset, "FX-Comp" },
                          { KVFXUnitPage::echoUnit, delayPreset, "FX-Echo" },
                          { KVFXUnitPage::eqUnit, eqPreset, "FX-EQ" },
                          { KVFXUnitPage::reverbUnit, reverbPreset, "FX-Reverb" } };
    for (const auto& row : table)
    {
        auto* bar = t.panel->getPage (row.unit)->getPresetBar();
        ASSERT_NE (bar, nullptr) << row.unit;
        EXPECT_EQ (bar->getBounds(), juce::Rectangle<int> (10, 258, 241, 27)) << row.unit;
        ASSERT_NE (bar->getManager(), nullptr) << row.unit;
        // Compares pointers, not titles: the bar must hold the same manager that a lookup by list
        // and kind returns, so that everything using that kind shares one set of presets.
        EXPECT_EQ (bar->getManager(), PresetComponentBase::managerFor (&t.list(), row.kind)) << row.unit;
        EXPECT_EQ (bar->getManager()->title, row.title) << row.unit;
        EXPECT_TRUE (bar->isVisible());
    }
    // Unit 7 maps to the preset kind of the whole rack instead of one of the four single-unit
    // kinds in the table.
    EXPECT_EQ (KVFXUnitPage::presetKindFor (7), fxRackPreset);
}

// Clicks the name button of the four effect bars and of the amp bar, and checks that each opens a
// browser bound to that bar's own manager.
TEST (FXPresetBars, TheNameButtonOpensTheBrowserOnTheBarsOwnKind)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "the browser is a desktop window";
    Effects t;
    // Built on the fixture's processor and parameter list, so the amp bar can go through the same
    // loop as the effect bars.
    KVAmpPanel amp (KVPictures::get ("ampPageBackground"), t.fixture.processor.get(), &t.list());
    struct Row { PresetComponent* bar; PresetType kind; };
    const Row table[] = { { t.panel->getPage (KVFXUnitPage::compressorUnit)->getPresetBar(), compressorPreset },
                          { t.panel->getPage (KVFXUnitPage::echoUnit)->getPresetBar(), delayPreset },
                          { t.panel->getPage (KVFXUnitPage::eqUnit)->getPresetBar(), eqPreset },
                          { t.panel->getPage (KVFXUnitPage::reverbUnit)->getPresetBar(), reverbPreset },
                          { amp.presetBar.get(), ampPreset } };
    for (const auto& row : table)
    {
        ASSERT_NE (row.bar, nullptr);
        t.click (row.bar->getLoadButton());
        auto* window = row.bar->getBrowserWindow();
        ASSERT_NE (window, nullptr) << (int) row.kind;
        ASSERT_NE (window->getPage(), nullptr) << (int) row.kind;
        // The addresses must match: the browser has to work on the bar's own manager, since a
        // second manager of the same kind would pass a check by title.
        EXPECT_EQ (&window->getPage()->presetManager, row.bar->getManager()) << (int) row.kind;
        // Hidden before the next row, so that the browser windows do not pile up on the desktop.
        window->setVisible (false);
    }
}

// Checks where the amp page's preset bar stands, that it is bound to the amplifier kind, and that
// it covers neither the amp switch nor the value label.
TEST (FXPresetBars, TheAmpPageCarriesTheAmplifierPresetsBesideItsSwitch)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    KVAmpPanel page (KVPictures::get ("ampPageBackground"), fixture.processor.get(), &list);
    // The page has no parent here to size it, so the test does. The bar ends at x 747 and y 573,
    // which lies inside these 1250 by 580 pixels.
    page.setBounds (0, 0, 1250, 580);
    ASSERT_NE (page.presetBar, nullptr);
    EXPECT_EQ (page.presetBar->getBounds(), juce::Rectangle<int> (506, 546, 241, 27));
    ASSERT_NE (page.presetBar->getManager(), nullptr);
    EXPECT_EQ (page.presetBar->getManager(), PresetComponentBase::managerFor (&list, ampPreset));
    EXPECT_FALSE (page.presetBar->getBounds().intersects (page.ampSwitch->getBounds()));
    EXPECT_FALSE (page.presetBar->getBounds().intersects (page.valueLabel->getBounds()));
}

// A round trip through a real file: save with the gain at 9, change it to 2, load, and expect 9 in
// the parameter first and on the knob after a refresh.
TEST (FXPresetBars, AnAmplifierPresetSavedAndReloadedOnTheAmpPageMovesTheFaceBack)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    list.animationOff = true;
    KVAmpPanel page (KVPictures::get ("ampPageBackground"), fixture.processor.get(), &list);
    auto& bar = *page.presetBar;
    auto& gain = *page.headPanel.head (0).knobs[1];   // the first face's gain, parameter 208
    fixture.processor->setParameterFromGUI (208, 9.0f, nullptr);

    bar.openSaveDialog();
    auto* dialog = dynamic_cast<FXPresetSaveDialog*> (bar.getSaveDialog());
    ASSERT_NE (dialog, nullptr);
    const juce::File folder (KVPresetManager::getKindInfo (ampPreset).defaultFolder);
    // The default folder may not exist yet on a fresh machine. Creating it also succeeds when it
    // is already there, so the test can be run again.
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Loud.gamp");
    // The path goes straight to the dialog's save method, so no button or file chooser has to be
    // driven. The method must report success and also leave a file on disk.
    ASSERT_TRUE (dialog->savePreset (file.getFullPathName()));
    ASSERT_TRUE (file.existsAsFile());

    // Moves the gain away from the saved value. Without this a load that changed nothing would
    // still find 9 and pass.
    fixture.processor->setParameterFromGUI (208, 2.0f, nullptr);
    ASSERT_TRUE (bar.loadFile (file.getFullPathName()));
    EXPECT_FLOAT_EQ (list.getParameter (208), 9.0f);
    // The bar shows the file's name without its folder or its extension.
    EXPECT_EQ (bar.getShownName(), "Loud");
    // The load sets the parameter; the knob follows when the flagged widgets are refreshed, so the
    // knob can be checked only after this.
    list.refreshFlaggedWidgets();
    kittest::runMessages (20);
    EXPECT_DOUBLE_EQ (gain.getValue(), 9.0);
}

// ---- send locks ------------------------------------------------------------------

TEST (FXSendLocks, ALockedSendKeepsItsLevelUntilUnlocked)
{
    Effects t;
    auto& delay = t.rack().delay;
    auto& reverb = t.rack().reverb;
    // One send under test: the button that locks it, the flag the button must set in the sound
    // unit, the parameter behind it, and a function that reads the gain the unit uses at that
    // moment. The references point into the fixture, so a row must not outlive it.
    struct Row
    {
        const char* name;
        FXSendLockButton& button;
        juce::Rectangle<int> bounds;
        std::atomic<bool>& flag;
        int param;
        std::function<float()> heard;
    };
    // The two echo rows share one button and one flag, because a single lock holds both of the
    // echo's sends. The loop therefore has to leave the lock open at the end of a row, or the next
    // row would start with the toggle on.
    const Row table[] = {
        { "echo send", t.panel->getEchoPage().getSendLockButton(), { 1220, 263, 18, 18 }, delay.sendLocked, 133,
          [&] { return delay.getSendGain(); } },
        { "echo reverb send", t.panel->getEchoPage().getSendLockButton(), { 1220, 263, 18, 18 }, delay.sendLocked, 134,
          [&] { return delay.getReverbSendGain(); } },
        { "reverb send", t.panel->getReverbPage().getSendLockButton(), { 1151, 263, 18, 18 }, reverb.sendLocked, 204,
          [&] { return reverb.getOutputGain(); } } };
    // Some tap must sound for the echo's sends to mean anything.
    t.set (141, 1.0f);
    t.set (135, 1.0f);
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (row.button.getBounds(), row.bounds);
        EXPECT_FALSE (row.button.getToggleState());
        t.set (row.param, -20.0f);
        // Taken while the send is still unlocked, so it is the gain at -20 dB that the lock must
        // hold.
        const float before = row.heard();
        t.click (row.button);
        EXPECT_TRUE (row.button.getToggleState());
        EXPECT_TRUE (row.flag.load());
        t.set (row.param, -3.0f);
        EXPECT_FLOAT_EQ (t.list().getParameter (row.param), -3.0f);   // the value is kept...
        EXPECT_FLOAT_EQ (row.heard(), before);                        // ...but not heard
        t.click (row.button);
        EXPECT_FALSE (row.flag.load());
        // Unlocking is not expected to bring back the -3 written under the lock. What is checked
        // is that the next write after unlocking, here -6, reaches the sound again.
        t.set (row.param, -6.0f);
        EXPECT_NE (row.heard(), before);
    }
}

// Sets both locks in the units and then rebuilds the panel. Building the echo page clears the
// unit's lock, while the reverb page leaves the lock alone and sets its button to match.
TEST (FXSendLocks, TheEchoPageStartsUnlockedTheReverbPageShowsTheUnitsLock)
{
    Effects t;
    t.rack().delay.sendLocked = true;
    t.rack().reverb.sendLocked = true;
    // Destroys the old panel before the new one is built. Assigning the new panel directly would
    // construct it first, and two panels would be attached to the same rack for a moment.
    t.panel.reset();
    t.panel = std::make_unique<KVFXPanelV1> (t.fixture.processor.get(), &t.list(), &t.rack(),
                                             juce::Image (juce::Image::ARGB, 1248, 288, true));
    EXPECT_FALSE (t.rack().delay.sendLocked.load());
    EXPECT_FALSE (t.panel->getEchoPage().getSendLockButton().getToggleState());
    EXPECT_TRUE (t.rack().reverb.sendLocked.load());
    EXPECT_TRUE (t.panel->getReverbPage().getSendLockButton().getToggleState());
}

// ---- the reverb's send field and type name -----------------------------------------

TEST (ReverbPageRow, TheSendFieldAndTheTypeNameFollowTheirParameters)
{
    Effects t;
    auto& page = t.panel->getReverbPage();
    auto& field = page.getSendField();
    EXPECT_EQ (field.getBounds(), juce::Rectangle<int> (1175, 258, 60, 26));
    EXPECT_EQ (field.paramId, 204);
    t.setFromHost (204, -12.5f);
    // The tolerance is just over half of a 0.1 step, which leaves room for a value rounded to one
    // decimal place. The check in the other direction uses the same margin.
    EXPECT_NEAR (field.getValue(), -12.5, 0.051);
    Effects::type (field, -4.0);
    EXPECT_NEAR (t.list().getParameter (204), -4.0f, 0.051f);

    const char* const names[] = { "Room", "Small Hall", "Hall", "Large Hall" };
    // Clicks the type buttons in index order, so the loop ends on type 3, Large Hall.
    for (int type = 0; type < 4; ++type)
    {
        t.click (page.getTypeButton (type));
        EXPECT_EQ (page.getTypeText(), names[type]);
    }
    // The host now picks type 1 while the last click left type 3, so the name can be right only if
    // it follows the parameter as well as the buttons.
    t.setFromHost (198, 1.0f);
    EXPECT_EQ (page.getTypeText(), "Small Hall");
}

// ---- EQ band row -----------------------------------------------------------------

TEST (EQBandRow, WithNoBandTheRowIsDisabledAndShowsNoValue)
{
    Effects t;
    // Switches off all eight bands before the panel is rebuilt, so that the new EQ page finds no
    // band to select when it is constructed.
    for (int b = 0; b < 8; ++b)
        t.set (idActivated + b, 0.0f);
    t.panel.reset();
    t.panel = std::make_unique<KVFXPanelV1> (t.fixture.processor.get(), &t.list(), &t.rack(),
                                             juce::Image (juce::Image::ARGB, 1248, 288, true));
    auto& page = t.panel->getEQPage();
    EXPECT_FALSE (page.getSoloButton().isEnabled());
    EXPECT_FALSE (page.getTypeButton().isEnabled());
    EXPECT_FALSE (page.getBandSwitch()->isEnabled());
    // With no band selected the three fields are bound to nothing, which a paramId of -1 stands
    // for, so typing into them has no band to reach.
    for (auto* f : { page.getFreqField(), page.getGainField(), page.getQField() })
    {
        EXPECT_FALSE (f->applicable);
        EXPECT_EQ (f->paramId, -1);
    }
    // The gain field and the slope box share one place in the row, and with no band it is the gain
    // field that shows.
    EXPECT_TRUE (page.getGainField()->isVisible());
    EXPECT_FALSE (page.getSlopeBox().isVisible());
    EXPECT_EQ (page.getBandLabel().getText(), "");
}

// Pins the position of each widget in the band row. The gain field and the slope box have the same
// rectangle because the band's type decides which of them is visible. The type selector spans y
// 218 to 244, just above the row that starts at 250.
TEST (EQBandRow, TheRowStandsWhereThePageDrawsIt)
{
    Effects t;
    auto& page = t.peakBand (0);
    struct Row { juce::Component* widget; juce::Rectangle<int> bounds; };
    const Row table[] = { { &page.getBandLabel(), { 442, 250, 30, 26 } },
                          { page.getBandSwitch(), { 473, 250, 26, 26 } },
                          { &page.getSoloButton(), { 502, 250, 26, 26 } },
                          { &page.getTypeButton(), { 531, 250, 50, 26 } },
                          { page.getFreqField(), { 585, 250, 60, 26 } },
                          { page.getGainField(), { 647, 250, 60, 26 } },
                          { &page.getSlopeBox(), { 647, 250, 60, 26 } },
                          { page.getQField(), { 710, 250, 60, 26 } },
                          { page.getRemoveButton(), { 775, 250, 26, 26 } },
                          { &page.getTypeSelector(), { 429, 218, 254, 26 } } };
    for (const auto& row : table)
        EXPECT_EQ (row.widget->getBounds(), row.bounds) << row.bounds.toString();
}

// Checks the row's binding in both directions for band 2: label, colour, parameter ids and type
// picture first, then writes from the widgets, then a write from the host.
TEST (EQBandRow, TheRowFollowsTheSelectedBandAndWritesItsParameters)
{
    Effects t;
    auto& page = t.peakBand (2);
    auto& panel = page.getControlPanel();
    ASSERT_EQ (panel.getSelectedBand(), 2);
    // The label counts bands from 1, so band 2 reads Q3.
    EXPECT_EQ (page.getBandLabel().getText(), "Q3");
    EXPECT_EQ (page.getBandLabel().findColour (juce::Label::textColourId), juce::Colour (0xffb0ec00));   // band 2's lime
    EXPECT_EQ (page.getBandSwitch()->paramId, idEnabled + 2);
    EXPECT_EQ (page.getQField()->paramId, idQ + 2);
    // Pixel (25, 13) is the middle of the 50 by 26 button, so comparing it with the peak filter's
    // picture tells whether the right picture is shown.
    EXPECT_TRUE (page.getTypeButton().image.getPixelAt (25, 13) == KVPictures::get ("eqTypePF").getPixelAt (25, 13));

    // Widget to parameter.
    Effects::type (*page.getQField(), 4.0);
    EXPECT_NEAR (t.list().getParameter (idQ + 2), 4.0f, 0.01f);
    // peakBand left the switch on, so one click must turn it off. Off is tested as 0.5 or less,
    // since a switch parameter may hold 0 or -1 when off.
    t.click (*page.getBandSwitch());
    EXPECT_LE (t.list().getParameter (idEnabled + 2), 0.5f);
    // Parameter to widget.
    t.setFromHost (idFreq + 2, 250.0f);
    EXPECT_NEAR (page.getFreqField()->getValue(), 250.0, 1.0);
}

// Chooses a new type through the popup row and checks which of the band's settings are reset and
// which are kept. Q stays at 3 in all the rows.
TEST (EQBandRow, ChangingTheTypeSetsGainAndSlopeAsTheNewFilterNeeds)
{
    struct Row { int from, to; float gain, order; bool slopeShown; };
    const Row table[] = {
        { 2, 0, 0.0f, 2.0f, true },     // peak to low cut: no gain, 12 dB per octave
        { 2, 4, 0.0f, 2.0f, true },     // peak to high cut
        { 2, 3, 6.0f, 5.0f, false },    // peak to high shelf: +6 dB
        { 1, 2, 4.0f, 5.0f, false },    // low shelf to peak keeps gain and Q
        { 0, 4, 4.0f, 5.0f, true },     // a cut to a cut keeps what it had
    };
    for (const auto& row : table)
    {
        SCOPED_TRACE (juce::String (row.from) + " to " + juce::String (row.to));
        // A fresh fixture for each row, so that no gain, order or solo left by one change can
        // affect the next.
        Effects t;
        auto& page = t.peakBand (0);
        t.set (idType, (float) row.from);
        // Gain 4, order 5 and Q 3 differ from the values a type change sets, so kept and reset can
        // be told apart. From peak to low cut the gain goes from 4 to 0 and the order from 5 to 2;
        // from low shelf to peak both stay.
        t.set (idGain, 4.0f);
        t.set (idOrder, 5.0f);
        t.set (idQ, 3.0f);
        page.refreshDisplay();
        t.click (page.getTypeButton());
        auto& selector = page.getTypeSelector();
        EXPECT_TRUE (selector.isVisible());
        EXPECT_EQ (selector.currentIndex, row.from);
        EXPECT_TRUE (selector.optionButtons[(size_t) row.from]->getToggleState());
        // triggerClick posts the click instead of running it at once, so the message loop has to
        // run before the results are read.
        selector.optionButtons[(size_t) row.to]->triggerClick();
        kittest::runMessages (20);
        EXPECT_FALSE (selector.isVisible());
        EXPECT_EQ (t.list().getParameter (idType), (float) row.to);
        EXPECT_NEAR (t.list().getParameter (idGain), row.gain, 1.0e-4f);
        EXPECT_EQ (t.list().getParameter (idOrder), row.order);
        EXPECT_NEAR (t.list().getParameter (idQ), 3.0f, 1.0e-4f);
        EXPECT_EQ (page.getSlopeBox().isVisible(), row.slopeShown);
        EXPECT_EQ (page.getGainField()->isVisible(), ! row.slopeShown);
        if (row.slopeShown)
        {
            // The ids of the slope box are the filter orders themselves, so the order can be
            // compared with the selected id directly.
            EXPECT_EQ (page.getSlopeBox().getSelectedId(), (int) row.order);
            // A cut's point sits on the 0 dB line whatever its gain parameter holds: in the cut to
            // cut row the gain is still 4 and the point is at 0 dB all the same.
            EXPECT_EQ (page.getControlPanel().getPoint (0).y, EQControlPanel::zeroDbY());
        }
    }
}

TEST (EQBandRow, TheSlopeBoxWritesTheOrderAndFollowsItBack)
{
    Effects t;
    auto& page = t.peakBand (1);
    // Type 0 is a low cut. The slope box shows for cuts, so the band has to stop being a peak
    // before the box can be tested.
    t.setFromHost (idType + 1, 0.0f);
    page.refreshDisplay();
    auto& slope = page.getSlopeBox();
    ASSERT_TRUE (slope.isVisible());
    // The slopes go in steps of 6 dB per octave, one for each order: order 1 reads 6 and order 6
    // reads 36. Ids count from 1, while getItemText takes an index counted from 0.
    EXPECT_EQ (slope.getNumItems(), 6);
    EXPECT_EQ (slope.getItemText (0), "6");
    EXPECT_EQ (slope.getItemText (5), "36");
    slope.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (t.list().getParameter (idOrder + 1), 4.0f);
    t.setFromHost (idOrder + 1, 6.0f);
    page.refreshDisplay();
    EXPECT_EQ (slope.getSelectedId(), 6);
}

// Follows one solo from switching on to switching off. While band 0 is soloed its gain field does
// not apply and a drag changes its frequency but not its gain. The button shows whether the
// selected band is the soloed one, so it changes as the selection moves.
TEST (EQBandRow, SoloHearsTheBandAloneAndHoldsItsGain)
{
    Effects t;
    auto& page = t.peakBand (0);
    auto& solo = page.getSoloButton();
    t.click (solo);
    EXPECT_TRUE (solo.getToggleState());
    EXPECT_EQ (t.rack().eq.getSoloIndex(), 0);
    EXPECT_FALSE (page.getGainField()->applicable);

    // Dragging a soloed peak tunes it only.
    auto& panel = page.getControlPanel();
    const auto from = panel.getPoint (0);
    // The drag goes down as well as to the right, so an unchanged gain means that the vertical
    // part was ignored.
    const auto down = from.toFloat(), to = (from + juce::Point<int> (60, 40)).toFloat();
    const auto buttons = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    panel.mouseDown (kittest::mouse (panel, down, buttons, down));
    panel.mouseDrag (kittest::mouse (panel, to, buttons, down, true));
    panel.mouseUp (kittest::mouse (panel, to, {}, down, true));
    EXPECT_NEAR (t.list().getParameter (idGain), 6.0f, 1.0e-4f);
    // Three decades span about 1001 pixels, so 60 pixels to the right multiply the frequency by
    // about 1.5, from 125 to roughly 189 Hz. The limit of 137.5 Hz leaves a wide margin.
    EXPECT_GT (t.list().getParameter (idFreq), 125.0f * 1.1f);

    // Another band shows its solo off; back on band 0, solo off frees the gain.
    t.peakBand (3);
    EXPECT_EQ (panel.getSelectedBand(), 3);
    // Band 0 is still the soloed one in the unit at this point; the button is off because it
    // speaks for band 3, now selected.
    EXPECT_FALSE (solo.getToggleState());
    EXPECT_TRUE (page.getGainField()->applicable);
    t.hover (page, 0);
    ASSERT_EQ (panel.getSelectedBand(), 0);
    EXPECT_TRUE (solo.getToggleState());
    t.click (solo);
    // A solo index of -1 means that no band is soloed.
    EXPECT_EQ (t.rack().eq.getSoloIndex(), -1);
    EXPECT_TRUE (page.getGainField()->applicable);
}

// The same shift drag, 60 pixels right and 20 down, is made on a plain band and on a soloed one.
// The plain band changes gain and keeps its frequency; the soloed band does the opposite.
TEST (EQPoints, ShiftDragsTheGainExceptOnTheSoloedBandWhichItTunes)
{
    struct Row { bool soloed; bool gainMoves; bool frequencyMoves; };
    const Row table[] = { { false, true, false }, { true, false, true } };
    for (const auto& row : table)
    {
        Effects t;
        auto& page = t.peakBand (3);
        if (row.soloed)
            t.click (page.getSoloButton());
        // Makes sure the solo state is the one the row asks for, since the rest of the row means
        // nothing otherwise.
        ASSERT_EQ (t.rack().eq.getSoloIndex() == 3, row.soloed);
        auto& panel = page.getControlPanel();
        const auto from = panel.getPoint (3).toFloat(), to = from + juce::Point<float> (60.0f, 20.0f);
        const auto buttons = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
        panel.mouseDown (kittest::mouse (panel, from, buttons, from));
        panel.mouseDrag (kittest::mouse (panel, to, buttons, from, true));
        panel.mouseUp (kittest::mouse (panel, to, juce::ModifierKeys::shiftModifier, from, true));
        // 0.36 dB per pixel down, from +6 dB.
        EXPECT_NEAR (t.list().getParameter (idGain + 3), row.gainMoves ? 6.0f - 7.2f : 6.0f, 0.01f) << row.soloed;
        // The soloed band lands near 1.5 kHz, far beyond the 100 Hz that counts as moved here.
        EXPECT_EQ (std::abs (t.list().getParameter (idFreq + 3) - 1000.0f) > 100.0f, row.frequencyMoves) << row.soloed;
    }
}

TEST (EQPoints, ACtrlDragSetsQOnATenthPowerScaleAndLeavesThePoint)
{
    // From a Q, a drag of dy pixels (up negative) gives: 100 pixels span the whole range.
    struct Row { float startQ; int dy; float q; };
    // Q runs from 0.1 to 40 as 0.1 + 39.9 * s^10, where s goes from 0 to 1 over 100 pixels. A Q of
    // 1 sits at s = 0.684; 20 pixels up give s = 0.884 and a Q of 11.78. The last two rows would
    // leave the range and are held at its ends, 40 and 0.1.
    const Row table[] = { { 1.0f, -20, 11.784f }, { 1.0f, 20, 0.1284f }, { 10.0f, -5, 17.412f },
                          { 5.0f, -100, 40.0f }, { 0.5f, 100, 0.1f } };
    for (const auto& row : table)
    {
        Effects t;
        auto& page = t.peakBand (3);
        t.setFromHost (idQ + 3, row.startQ);
        auto& panel = page.getControlPanel();
        const auto point = panel.getPoint (3);
        // The drag also goes 30 pixels to the right, so that the frequency check below shows
        // sideways movement is ignored while Q is being set.
        const auto from = point.toFloat(), to = from + juce::Point<float> (30.0f, (float) row.dy);
        // JUCE's commandModifier is the Ctrl key on Windows and Linux and the Command key on
        // macOS.
        const auto buttons = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
        panel.mouseDown (kittest::mouse (panel, from, buttons, from));
        panel.mouseDrag (kittest::mouse (panel, to, buttons, from, true));
        panel.mouseUp (kittest::mouse (panel, to, juce::ModifierKeys::commandModifier, from, true));
        // The tolerance is 0.2 percent of the expected Q, because the results lie between 0.1 and
        // 40 and one fixed margin would not suit both ends.
        EXPECT_NEAR (t.list().getParameter (idQ + 3), row.q, row.q * 0.002f) << row.startQ << " " << row.dy;
        EXPECT_NEAR (t.list().getParameter (idFreq + 3), 1000.0f, 0.5f);
        EXPECT_NEAR (t.list().getParameter (idGain + 3), 6.0f, 1.0e-4f);
        EXPECT_EQ (panel.getPoint (3), point);
    }
}

// Double-clicks three times on an empty EQ and checks the band made by each. The first click low
// in the range makes a low cut; the same click again makes a peak, because a low cut now exists.
TEST (EQPoints, ADoubleClickLowDownMakesTheOneLowCutThenPeaks)
{
    Effects t;
    auto& page = t.panel->getEQPage();
    auto& panel = page.getControlPanel();
    for (int b = 0; b < 8; ++b)
        t.setFromHost (idActivated + b, -1.0f);
    page.refreshDisplay();
    const float at60Hz = EQControlPanel::frequencyToPixel (60.0f), at1kHz = EQControlPanel::frequencyToPixel (1000.0f);
    // Where the user double-clicks, and the band that appears: type, gain, Q and order.
    struct Row { float x, y; int band, type; float gain; };
    // The rows build on each other: each takes the next free band, so their order matters and they
    // share one fixture. The cut has a gain of 0, while the peaks take their gain from the height
    // of the click.
    const Row table[] = { { at60Hz, 71.0f, 0, EQControlPanel::lowCut, 0.0f },
                          { at60Hz, 71.0f, 1, EQControlPanel::peak, EQControlPanel::pixelToDb (71.0f) },
                          { at1kHz, 140.0f, 2, EQControlPanel::peak, EQControlPanel::pixelToDb (140.0f) } };
    for (const auto& row : table)
    {
        std::stringstream log;
        // Catches what is written to std::cerr during the double click. The old buffer has to go
        // back before log is destroyed, or the stream would keep writing to a dead object.
        auto* const old = std::cerr.rdbuf (log.rdbuf());
        // Rounded to a whole pixel, as a real mouse position would be. The height is already
        // whole.
        const juce::Point<float> click (std::round (row.x), row.y);
        panel.mouseDoubleClick (kittest::mouse (panel, click, {}, click, false, 2));
        std::cerr.rdbuf (old);
        const int b = row.band;
        EXPECT_EQ (panel.getSelectedBand(), b);
        EXPECT_EQ (t.list().getParameter (idType + b), (float) row.type) << b;
        EXPECT_NEAR (t.list().getParameter (idGain + b), row.gain, 0.01f) << b;
        EXPECT_EQ (t.list().getParameter (idQ + b), 1.0f) << b;
        EXPECT_EQ (t.list().getParameter (idOrder + b), 2.0f) << b;
        EXPECT_EQ (t.list().getParameter (idEnabled + b), 1.0f) << b;
        EXPECT_EQ (t.list().getParameter (idActivated + b), 1.0f) << b;
        // The unit takes the band's settings while it holds its rebuild, and builds the band once.
        std::string line;
        // Looks at the log lines that name this band, apart from the one about activation. They
        // must say the filter was not initialized, which shows that the settings arrived before
        // the filter was built.
        while (std::getline (log, line))
            if (line.find ("for instance:" + std::to_string (b)) != std::string::npos
                && line.find ("set filter activated") == std::string::npos)
            {
                EXPECT_NE (line.find ("not initialized"), std::string::npos) << line;
            }
    }
    // The cut is heard: 30 Hz well down, 1 kHz untouched by it.
    const auto& summed = panel.getSummedResponse();
    auto sumAt = [&summed] (float hz)
    {
        // Turns a frequency into a place on the log axis from 20 Hz to 20 kHz, which is three
        // decades. With 500 points, 30 Hz is at 0.0587 of the way, index 29, and 1 kHz is at index
        // 283.
        const float fraction = std::log10 (hz / 20.0f) / 3.0f;
        return summed[(size_t) std::lround (fraction * (float) (summed.size() - 1))];
    };
    // Takes both peaks away, so that the summed curve shows the low cut alone.
    t.setFromHost (idActivated + 1, -1.0f);
    t.setFromHost (idActivated + 2, -1.0f);
    page.refreshDisplay();
    EXPECT_LT (sumAt (30.0f), -3.0f);
    EXPECT_NEAR (sumAt (1000.0f), 0.0f, 0.5f);
}

// Paints the panel and compares it with the point pictures pixel by pixel, for one plain band and
// one selected band.
TEST (EQPoints, EachBandTakesItsOwnColourAndTheSumTheFirst)
{
    Effects t;
    for (int b = 0; b < 8; ++b)
        t.setFromHost (idActivated + b, -1.0f);
    t.peakBand (0);
    // Band 5 is hovered after band 0, so it is the selected band when the panel is painted.
    auto& page = t.peakBand (5);
    auto& panel = page.getControlPanel();
    const auto painted = kittest::paint (panel);
    // Band b's point picture is the point picture b + 1; the selected band's lit frame.
    const std::pair<int, juce::uint32> bands[] = { { 0, 0xffecb400 }, { 5, 0xff003aec } };
    for (const auto& [b, colour] : bands)
    {
        EXPECT_EQ (EQControlPanel::bandColour (b), juce::Colour (colour));
        const auto picture = FXRoundPoint::pointImage (b + 1);
        // A point picture holds two frames of 19 rows, the plain one above the lit one, so the
        // selected band is compared from row 19 on.
        const int frameTop = b == panel.getSelectedBand() ? 19 : 0;
        // getPoint gives the centre, and the 19 by 19 picture reaches 9 pixels to each side of it.
        const auto topLeft = panel.getPoint (b) - juce::Point<int> (9, 9);
        int compared = 0;
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 19; ++x)
                if (const auto p = picture.getPixelAt (x, frameTop + y); p.getAlpha() == 255)
                {
                    EXPECT_EQ (painted.getPixelAt (topLeft.x + x, topLeft.y + y), p) << "band " << b;
                    ++compared;
                }
        // Without this the loop could pass without having compared any pixel at all.
        EXPECT_GT (compared, 100) << b;
    }
    // The summed curve, 2 pixels wide in the first colour, runs through the 0 dB row far from both peaks.
    const int x = (int) EQControlPanel::frequencyToPixel (20000.0f) - 4;
    bool blue = false;
    // Allows two rows either way, because the line is 2 pixels wide and the curve may lie slightly
    // off 0 dB there.
    for (int y = EQControlPanel::zeroDbY() - 2; y <= EQControlPanel::zeroDbY() + 2; ++y)
        blue = blue || painted.getPixelAt (x, y) == juce::Colour (0xff00b0ec);
    EXPECT_TRUE (blue);
    t.hover (page, 0);
    EXPECT_EQ (page.getBandLabel().findColour (juce::Label::textColourId), juce::Colour (0xffecb400));
}

// The type selector covers x 429 to 683 and y 218 to 244. The press at (430, 219) is just inside
// it and leaves it open; the one at (300, 270) is outside and closes it.
TEST (EQBandRow, APressElsewhereClosesTheTypeRow)
{
    Effects t;
    auto& page = t.peakBand (0);
    auto& selector = page.getTypeSelector();
    t.click (page.getTypeButton());
    ASSERT_TRUE (selector.isVisible());
    page.mouseDown (kittest::mouse (page, { 430.0f, 219.0f }, juce::ModifierKeys::leftButtonModifier, { 430.0f, 219.0f }));
    EXPECT_TRUE (selector.isVisible());
    page.mouseDown (kittest::mouse (page, { 300.0f, 270.0f }, juce::ModifierKeys::leftButtonModifier, { 300.0f, 270.0f }));
    EXPECT_FALSE (selector.isVisible());
}

// After the selected band is removed, another band must take over the selection, and the label has
// to name the band the panel now reports.
TEST (EQBandRow, RemovingTheBandMovesTheRowToTheHighestRemaining)
{
    Effects t;
    t.peakBand (1);
    auto& page = t.peakBand (4);
    ASSERT_EQ (page.getControlPanel().getSelectedBand(), 4);
    t.click (*page.getRemoveButton());
    EXPECT_LE (t.list().getParameter (idActivated + 4), 0.5f);
    EXPECT_GE (page.getControlPanel().getSelectedBand(), 0);
    EXPECT_NE (page.getControlPanel().getSelectedBand(), 4);
    EXPECT_EQ (page.getBandLabel().getText(), "Q" + juce::String (page.getControlPanel().getSelectedBand() + 1));
}

TEST (EQSoloRegion, EachTypeLetsThroughItsSideOrItsBand)
{
    // 1 kHz lies at x 576.9 (its point at 577); the panel's frequencies run from x 9 to x 1010.
    struct Row { int type; float f, q; juce::Rectangle<int> region; };
    // A peak passes f times sqrt(1 + 1/(4Q²)) minus or plus 1/(2Q). At 1 kHz and Q 1 that is 618
    // to 1618 Hz, or x 507 to 647. At 15 kHz and Q 0.5 the upper edge would be about 36 kHz, so
    // the region stops at x 1010.
    const Row table[] = {
        { EQControlPanel::lowCut, 1000.0f, 1.0f, { 9, 9, 567, 187 } },       // 20 Hz up to the corner
        { EQControlPanel::lowShelf, 1000.0f, 1.0f, { 9, 9, 567, 187 } },
        { EQControlPanel::highShelf, 1000.0f, 1.0f, { 576, 9, 434, 187 } },  // the corner up to 20 kHz
        { EQControlPanel::highCut, 1000.0f, 1.0f, { 576, 9, 434, 187 } },
        { EQControlPanel::peak, 1000.0f, 1.0f, { 507, 9, 140, 187 } },       // 618 Hz to 1618 Hz
        { EQControlPanel::peak, 15000.0f, 0.5f, { 841, 9, 169, 187 } },      // 6213 Hz up, held at the edge
    };
    for (const auto& row : table)
        EXPECT_EQ (EQControlPanel::soloRegion (row.f, row.q, row.type), row.region) << row.type << " " << row.f;
}

namespace
{
/** The frequency at which a curve on the panel's grid (500 points, 20 Hz to
    20 kHz in equal log steps) last crosses the given level from the side a
    cut passes, interpolated in log frequency between the two grid points. */
double curveCrossing (const std::vector<float>& db, double level, bool lowCut)
{
    const double lo = std::log10 (20.0), hi = std::log10 (20000.0);
    const int n = (int) db.size();
    // Accepts fractional indices, so a crossing between two grid points can be turned into a
    // frequency: index 0 gives 20 Hz and n - 1 gives 20 kHz.
    auto freqAt = [&] (double i) { return std::pow (10.0, lo + (hi - lo) * i / (n - 1)); };
    for (int k = 0; k + 1 < n; ++k)
    {
        const int i = lowCut ? n - 2 - k : k;   // a low cut from the top down, a high cut from the bottom up
        const double a = db[(size_t) i], b = db[(size_t) i + 1];
        // The product is zero or negative when the level lies between the two values or on one of
        // them. Requiring a != b skips flat stretches, where the interpolation would divide by
        // zero. With a = -4, b = -2 and a level of -3 the crossing is at i + 0.5.
        if ((a - level) * (b - level) <= 0.0 && a != b)
            return freqAt (i + (level - a) / (b - a));
    }
    // No crossing was found, or the curve has fewer than two points. As 0 is no frequency on the
    // grid, a caller comparing the result with a corner frequency fails clearly.
    return 0.0;
}
} // namespace

// Runs both cut types through all six orders at two sample rates. Whatever the slope, the curve
// must cross -3 dB within 1 percent of the set frequency.
TEST (EQCurve, ACutsCurveIsMinusThreeDbAtItsFrequency)
{
    // The curve the panel draws comes from the filters that sound, so it
    // must show the -3 dB point where the frequency box says.
    for (const float rate : { 44100.0f, 48000.0f })
    {
        Effects t;
        // Set before any panel is built, because the panel computes its curve at the sample rate
        // the unit has at that time.
        t.rack().eq.setSampleRate (rate);
        for (const int type : { 0, 4 })
            for (int order = 1; order <= 6; ++order)
            {
                const float f = type == 0 ? 300.0f : 3000.0f;
                SCOPED_TRACE (::testing::Message() << "type " << type << ", order " << order << ", " << rate << " Hz");
                t.set (idType, (float) type);
                t.set (idFreq, f);
                t.set (idOrder, (float) order);
                EQControlPanel panel (t.fixture.processor.get(), &t.list(), &t.rack().eq);   // its grid at the unit's rate
                // -3.0103 dB is half the power, 10 * log10(0.5). Dividing by f makes the tolerance
                // relative, so it is equally strict at 300 Hz and at 3 kHz.
                EXPECT_NEAR (curveCrossing (panel.getSummedResponse(), -3.0103, type == 0) / f, 1.0, 0.01);
            }
    }
}

TEST (EQCurve, ThePaintedCurvePassesMinusThreeDbAboveTheFrequency)
{
    // Band 0 alone as a high cut at 2 kHz: in the column of 2 kHz, below the
    // band's point (which sits on the 0 dB line), the drawn line (the only
    // opaque pixels there) lies on the -3 dB row.
    for (int order = 2; order <= 6; order += 2)
    {
        SCOPED_TRACE (order);
        Effects t;
        t.set (idType, 4.0f);
        t.set (idFreq, 2000.0f);
        t.set (idOrder, (float) order);
        auto& page = t.panel->getEQPage();
        page.refreshDisplay();
        auto& points = page.getControlPanel();
        const auto image = kittest::paint (points);
        const int x = juce::roundToInt (EQControlPanel::frequencyToPixel (2000.0f));
        double weight = 0.0, sum = 0.0;
        // Starts one pixel below the band's point, so that the opaque pixels of the point are not
        // taken for the curve.
        for (int y = EQControlPanel::zeroDbY() + EQControlPanel::pointRadius + 1; y < image.getHeight(); ++y)
            if (const float alpha = image.getPixelAt (x, y).getFloatAlpha(); alpha > 0.5f)
            {
                // Averages the rows weighted by their opacity, which finds the middle of an
                // antialiased line to a fraction of a pixel. Opacities of 0.6 on row 100 and 1.0
                // on row 101 give 100.6.
                weight += alpha;
                sum += alpha * y;
            }
        // Guards the division below, and fails plainly if no line was drawn in this column.
        ASSERT_GT (weight, 0.0);
        EXPECT_NEAR (sum / weight, EQControlPanel::dbToPixel (-3.0103f), 1.5);
    }
}

// A press must pick the band under the pointer by itself and not drag the band selected earlier.
TEST (EQPoints, APressWithoutHoverSelectsAndDragsItsBand)
{
    Effects t;
    t.peakBand (3);
    auto& page = t.peakBand (1);
    auto& panel = page.getControlPanel();
    // Hover band 1, then press band 0 with no hover over it first.
    panel.mouseMove (kittest::mouse (panel, panel.getPoint (1).toFloat(), {}, panel.getPoint (1).toFloat(), false));
    ASSERT_EQ (panel.getSelectedBand(), 1);
    // The press lands on band 3's point while band 1 is still selected. Thirty pixels to the right
    // take band 3 from 1 kHz to about 1.23 kHz.
    const auto down = panel.getPoint (3).toFloat(), to = down + juce::Point<float> (30.0f, 0.0f);
    const auto buttons = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    panel.mouseDown (kittest::mouse (panel, down, buttons, down));
    EXPECT_EQ (panel.getSelectedBand(), 3);
    panel.mouseDrag (kittest::mouse (panel, to, buttons, down, true));
    panel.mouseUp (kittest::mouse (panel, to, {}, down, true));
    EXPECT_GT (t.list().getParameter (idFreq + 3), 1050.0f);
    // Band 1, selected until the press, has to stay at its 250 Hz. A drag that used the old
    // selection would move it.
    EXPECT_NEAR (t.list().getParameter (idFreq + 1), 250.0f, 0.5f);
    // A press on empty space grabs nothing.
    const auto empty = juce::Point<float> (5.0f, 100.0f);
    panel.mouseDown (kittest::mouse (panel, empty, buttons, empty));
    panel.mouseDrag (kittest::mouse (panel, empty + juce::Point<float> (40.0f, 0.0f), buttons, empty, true));
    panel.mouseUp (kittest::mouse (panel, empty, {}, empty, true));
    EXPECT_EQ (panel.getSelectedBand(), 3);
}

// ---- echo tap row ------------------------------------------------------------------

TEST (EchoTapRow, TheNameShowsTheTapsSideAndNumberAndRemoveTakesItAway)
{
    Effects t;
    // Parameter 135 + k says whether tap k exists and 141 + k switches it on. All six taps are
    // taken away first, so that the two added below are the only ones.
    for (int k = 0; k < 6; ++k)
        t.set (135 + k, -1.0f);
    for (int k : { 1, 3 })
    {
        t.set (135 + k, 1.0f);
        t.set (141 + k, 1.0f);
    }
    // A positive pan puts tap 3 on the right, a negative one puts tap 1 on the left. The name
    // joins the side's letter and the tap's number counted from 1, so tap 3 reads R4.
    t.set (159 + 3, 40.0f);
    t.set (159 + 1, -40.0f);
    t.panel.reset();
    t.panel = std::make_unique<KVFXPanelV1> (t.fixture.processor.get(), &t.list(), &t.rack(),
                                             juce::Image (juce::Image::ARGB, 1248, 288, true));
    auto& page = t.panel->getEchoPage();
    auto& name = page.getPointNameLabel();
    EXPECT_EQ (name.getBounds(), juce::Rectangle<int> (295, 250, 30, 26));
    EXPECT_EQ (page.getRemoveButton().getBounds(), juce::Rectangle<int> (893, 250, 26, 26));
    ASSERT_EQ (page.getPointsPanel().getSelectedTap(), 3);
    EXPECT_EQ (name.getText(), "R4");
    EXPECT_EQ (name.findColour (juce::Label::textColourId), juce::Colour (FXRoundPoint::pointColors_[3]));

    // The pan typed to the left side renames the tap.
    Effects::type (*page.getPanField(), -10.0);
    EXPECT_EQ (name.getText(), "L4");

    // The first removal hands the selection to tap 1, the one left; the second leaves none, which
    // a selection of -1 stands for.
    t.click (page.getRemoveButton());
    EXPECT_LE (t.list().getParameter (135 + 3), 0.5f);
    EXPECT_EQ (page.getPointsPanel().getSelectedTap(), 1);
    EXPECT_EQ (name.getText(), "L2");
    t.click (page.getRemoveButton());
    EXPECT_EQ (page.getPointsPanel().getSelectedTap(), -1);
    EXPECT_FALSE (page.getRemoveButton().isEnabled());
    EXPECT_EQ (name.getText(), "L2");   // the last name stays, greyed
    EXPECT_FALSE (name.isEnabled());
}

// Makes changes from the host alone, with no mouse, and checks that the points on the fan, the
// selection and the row's fields keep up after each one.
TEST (EchoTapRow, TheHostAddsMovesAndTakesAwayTapsAndTheFanAndTheRowFollow)
{
    Effects t;
    auto& page = t.panel->getEchoPage();
    auto& points = page.getPointsPanel();
    for (int k = 0; k < 6; ++k)
        t.setFromHost (135 + k, -1.0f);
    ASSERT_EQ (points.getSelectedTap(), -1);
    // With no tap the row stays in its place, greyed, unbound and closed to typing.
    auto rowIsIdle = [&page] {
        for (KVTextSlider* field : { page.getTimeField(), page.getPanField(), page.getVolumeField() })
        {
            // EXPECT with continue, because ASSERT would leave the lambda at the first missing
            // field and the others would go unchecked.
            EXPECT_NE (field, nullptr);
            if (field == nullptr)
                continue;
            EXPECT_EQ (field->getParentComponent(), &page);
            EXPECT_TRUE (field->isVisible());
            EXPECT_FALSE (field->isEnabled());
            EXPECT_FALSE (field->applicable);
            EXPECT_EQ (field->paramId, -1);
        }
        EXPECT_FALSE (page.getTapOnOffButton()->isEnabled());
    };
    rowIsIdle();

    // A preset brings tap 2 on ring 3, half left: it shows, takes the empty selection and the row.
    t.setFromHost (147 + 2, 3.0f);
    t.setFromHost (159 + 2, -50.0f);
    // Written after the ring and the pan, so that the tap appears in its final place.
    t.setFromHost (135 + 2, 1.0f);
    EXPECT_TRUE (points.isPointShown (2));
    // The parameter counts rings from 1 and positionFor counts them from 0, so ring 3 is looked up
    // as 2, and ring 6 further down as 5.
    EXPECT_EQ (points.getPointPosition (2), PointsPanel::FanSector::positionFor (2, -50.0f));
    EXPECT_EQ (points.getSelectedTap(), 2);
    ASSERT_NE (page.getTimeField(), nullptr);
    EXPECT_EQ (page.getTimeField()->paramId, 147 + 2);
    EXPECT_TRUE (page.getTimeField()->isEnabled());
    EXPECT_EQ (page.getPointNameLabel().getText(), "L3");

    // Automation moves it out to ring 6 and adds tap 4, which leaves the selection alone.
    t.setFromHost (147 + 2, 6.0f);
    EXPECT_EQ (points.getPointPosition (2), PointsPanel::FanSector::positionFor (5, -50.0f));
    t.setFromHost (147 + 4, 2.0f);
    t.setFromHost (159 + 4, 80.0f);
    t.setFromHost (135 + 4, 1.0f);
    EXPECT_TRUE (points.isPointShown (4));
    EXPECT_EQ (points.getPointPosition (4), PointsPanel::FanSector::positionFor (1, 80.0f));
    EXPECT_EQ (points.getSelectedTap(), 2);

    // The host takes tap 2 away: its point goes, and tap 4 takes the selection and the row.
    t.setFromHost (135 + 2, -1.0f);
    EXPECT_FALSE (points.isPointShown (2));
    EXPECT_EQ (points.getSelectedTap(), 4);
    ASSERT_NE (page.getPanField(), nullptr);
    EXPECT_EQ (page.getPanField()->paramId, 159 + 4);
    EXPECT_EQ (page.getPanField()->getValue(), 80.0);
    EXPECT_EQ (page.getPointNameLabel().getText(), "R5");
    t.setFromHost (135 + 4, -1.0f);
    // Once the last tap is gone the row has to return to the idle state it started in, with the
    // fields unbound again.
    EXPECT_EQ (points.getSelectedTap(), -1);
    rowIsIdle();
}

TEST (EchoTapPoints, EachTapIsAPointPictureInItsColourLitWhileSelectedUnderAPointingHand)
{
    Effects t;
    auto& page = t.panel->getEchoPage();
    auto& points = page.getPointsPanel();
    for (int k = 0; k < 6; ++k)
        t.setFromHost (135 + k, k == 1 || k == 4 ? 1.0f : -1.0f);
    t.setFromHost (159 + 1, -60.0f);
    t.setFromHost (159 + 4, 60.0f);
    // Tap 1 came first and took the empty selection; tap 4 left it alone.
    ASSERT_EQ (points.getSelectedTap(), 1);
    const auto painted = kittest::paint (points);
    for (int k : { 1, 4 })
    {
        // The selected tap shows the lower, lit frame of its picture.
        const auto picture = FXRoundPoint::pointImage (k);
        ASSERT_EQ (picture.getWidth(), 19);
        const int frameTop = k == points.getSelectedTap() ? 19 : 0;
        // This is the picture's top left corner, not its centre as on the EQ panel. Adding 9 to
        // each side gives the middle of the 19 pixel picture.
        const auto at = points.getPointPosition (k);
        int compared = 0;
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 19; ++x)
                if (const auto p = picture.getPixelAt (x, frameTop + y); p.getAlpha() == 255)
                {
                    EXPECT_EQ (painted.getPixelAt (at.x + x, at.y + y), p) << "tap " << k << " at " << x << "," << y;
                    ++compared;
                }
        EXPECT_GT (compared, 100) << k;
        // Finds the component through the panel, as the mouse would, so the test also fails if
        // something else covers the tap's point.
        auto* under = points.getComponentAt (at + juce::Point<int> (9, 9));
        ASSERT_NE (under, nullptr);
        EXPECT_EQ (under->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor)) << k;
    }
    // Hovering tap 4 lights it instead.
    const auto over = (points.getPointPosition (4) + juce::Point<int> (9, 9)).toFloat();
    points.mouseMove (kittest::mouse (points, over, {}, over));
    EXPECT_EQ (points.getSelectedTap(), 4);
    EXPECT_TRUE (points.getPointComponent (4).highlighted);
    EXPECT_FALSE (points.getPointComponent (1).highlighted);
}

// Picks items by their text and checks the index written to parameter 132, so neither the wording
// nor the order of the list can change unnoticed.
TEST (EchoGrid, TheItemsReadAsNoteValuesAndChoosingOneWritesItsIndex)
{
    Effects t;
    auto& grid = t.panel->getEchoPage().getGridBox();
    t.setFromHost (132, 4.0f);
    EXPECT_EQ (grid.getText(), "1/16");
    struct Row { const char* item; float value; };
    const Row table[] = { { "1/8T", 9.0f }, { "1/1", 0.0f }, { "1/32D", 17.0f } };
    for (const auto& row : table)
    {
        // JUCE uses id 0 for no selection, so it can mark an item that was not found.
        int id = 0;
        for (int i = 0; i < grid.getNumItems(); ++i)
            if (grid.getItemText (i) == row.item)
                id = grid.getItemId (i);
        ASSERT_NE (id, 0) << row.item;
        grid.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (t.list().getParameter (132), row.value) << row.item;
    }
}

// Levels wait in a ring for each channel, and a refresh of the page takes one from each, oldest
// first. Three levels therefore need three refreshes, and a fourth changes nothing.
TEST (EQPageMeter, EachTickShowsTheOldestWaitingLevelAndLeavesTheRest)
{
    Effects t;
    auto& page = t.panel->getEQPage();
    auto& eq = t.rack().eq;
    page.refreshDisplay();
    EXPECT_LE (page.getOutMeter().getLeftLevel(), FXMeter::minDb);   // nothing measured yet
    // The page takes levels from the rings only while this flag is set, as the last part of the
    // test shows.
    eq.analysisOn = true;
    // The left peaks are -12.04, -6.02 and -18.06 dB. The right ones are 0.4 times as large, 0.1,
    // 0.2 and 0.05, or -20, -13.98 and -26.02 dB.
    for (float peak : { 0.25f, 0.5f, 0.125f })
    {
        eq.leftMeter.accumulate (peak);
        eq.leftMeter.insert();
        eq.rightMeter.accumulate (peak * 0.4f);
        eq.rightMeter.insert();
    }
    auto& meter = page.getOutMeter();
    // Each row: the levels a tick shows and what still waits after it.
    const struct { float left, right; int waiting; } ticks[] = {
        { -12.04f, -20.0f, 2 }, { -6.02f, -13.98f, 1 }, { -18.06f, -26.02f, 0 },
        { -18.06f, -26.02f, 0 },   // an empty ring leaves the meter as it is
    };
    for (const auto& tick : ticks)
    {
        page.refreshDisplay();
        EXPECT_NEAR (meter.getLeftLevel(), tick.left, 0.01f);
        EXPECT_NEAR (meter.getRightLevel(), tick.right, 0.01f);
        EXPECT_EQ (eq.leftMeter.getSize(), tick.waiting);
        EXPECT_EQ (eq.rightMeter.getSize(), tick.waiting);
    }
    // One more pair, about -6 dB left and -20 dB right, so that the two bars differ clearly in
    // height when painted.
    eq.leftMeter.accumulate (0.5f);
    eq.leftMeter.insert();
    eq.rightMeter.accumulate (0.1f);
    eq.rightMeter.insert();
    page.refreshDisplay();
    // Each channel its own bar, at the meter's edges under the caption.
    const auto painted = kittest::paint (meter);
    // Counts the rows in one column that are not fully transparent, which stands for the height of
    // the bar there.
    auto litRows = [&painted] (int x) {
        int rows = 0;
        for (int y = 0; y < painted.getHeight(); ++y)
            rows += painted.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return rows;
    };
    EXPECT_GT (litRows (6), litRows (meter.getWidth() - 6)) << "left louder than right";
    EXPECT_GT (litRows (meter.getWidth() - 6), 0);
    EXPECT_EQ (litRows (meter.getWidth() / 2), 0) << "nothing between the bars";
    EXPECT_EQ (eq.leftMeter.getSize(), 0);
    EXPECT_EQ (eq.rightMeter.getSize(), 0);
    // With the analysis off (page hidden, unit or rack off) the rings are left alone.
    eq.analysisOn = false;
    eq.leftMeter.accumulate (1.0f);
    eq.leftMeter.insert();
    page.refreshDisplay();
    // The level just inserted must still be waiting after the refresh.
    EXPECT_EQ (eq.leftMeter.getSize(), 1);
}

TEST (EQPageAnalysis, TheSpectrumRefreshesAtFiftyHertzOnlyWhileShownWithTheEQAndTheRackOn)
{
    Effects t;
    auto& page = t.panel->getEQPage();
    auto& eq = t.rack().eq;
    t.panel->showUnit (KVFXUnitPage::eqUnit);
    // Each row: the EQ switch and the rack switch as the host sets them.
    struct Row { float eqOn, rackOn; bool analysing; };
    // Each row that stops the analysis follows one that filled the spectrum, so an empty spectrum
    // there means that it was cleared. The EQ switch and the rack switch are tried one at a time,
    // as either must be enough.
    const Row table[] = { { 1.0f, 1.0f, true }, { 0.0f, 1.0f, false }, { 1.0f, 1.0f, true }, { 1.0f, 0.0f, false } };
    for (const auto& row : table)
    {
        t.setFromHost (73, row.eqOn);
        t.setFromHost (60, row.rackOn);
        EXPECT_EQ (eq.analysisOn.load(), row.analysing) << row.eqOn << " " << row.rackOn;
        // 50 frames a second are one every 20 ms, the refresh interval expected while the analysis
        // runs.
        if (row.analysing)
        {
            // The analyser sends 50 frames a second; the page takes them as they come.
            EXPECT_EQ (page.getRefreshInterval(), 20);
            page.getSpectrum().setSpectra (std::vector<float> (501, 100.0f), std::vector<float> (501, 100.0f), 2048);
            EXPECT_TRUE (page.getSpectrum().hasData());
        }
        else
        {
            EXPECT_FALSE (page.getSpectrum().hasData());
            EXPECT_LE (page.getOutMeter().getLeftLevel(), FXMeter::minDb);
        }
    }
    // The make-up fader and its field name the make-up gain.
    int tips = 0;
    // Not every child need have a tooltip, so the cast picks out those that do. The text goes
    // through TRANS as well, so the match holds under a translation. Two matches are expected, the
    // fader and its field.
    for (auto* child : page.getChildren())
        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (child))
            tips += tip->getTooltip() == TRANS ("ManuGain") ? 1 : 0;
    EXPECT_EQ (tips, 2);
}

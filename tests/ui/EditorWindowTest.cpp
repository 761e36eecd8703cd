/*
 * Tests the editor window as a whole: its layout, page changes, tuners, string marker, capo, pick,
 * accent controls, database choice and loading state. Tests make an EditorFixture, which sets the
 * remembered page and the animation switch before it creates the editor. They then act on a
 * widget, a parameter or a controller flag and read the result back from the widgets, the
 * parameter list or painted pixels. Changes made outside a widget show only after a refresh, which
 * a test asks for through update, refreshWidgets, applyGuiFlag or a controller tick. The sliding
 * test needs a display and a running message loop, since it checks real animation.
 */
#include "support/ProcessorFixture.h"
#include "ui/KitTestSupport.h"
#include "ui/pages/editor/KNGFretBoard.h"
#include "ui/pages/editor/KNGMainPanel.h"
#include "ui/pages/editor/KVPick.h"
#include "ui/pages/editor/Kgrt3AudioProcessorEditor.h"

#include <gtest/gtest.h>

namespace
{
// The page name and animation switch are stored before the editor is made, because a new editor
// opens on the stored page. Animations are off by default, so a test can check page positions and
// visibility straight after a click. The processor's fixture is declared before the editor, so the
// editor is destroyed first, while its processor still exists.
struct EditorFixture
{
    explicit EditorFixture (const juce::String& page = "main", bool animations = false)
    {
        auto& list = fixture.processor->getParameterList();
        list.pageName = page;
        list.animationOff = ! animations;
        editor.reset (dynamic_cast<Kgrt3AudioProcessorEditor*> (fixture.processor->createEditorIfNeeded()));
    }

    KNGParameterList& list() { return fixture.processor->getParameterList(); }

    ProcessorFixture fixture;
    std::unique_ptr<Kgrt3AudioProcessorEditor> editor;
};
} // namespace

// Pins the layout in window pixels. Page buttons are 27 pixels square and 47 apart from x = 13, so
// button 2 starts at 13 + 47 * 2 = 107. Each tuner point is a top left corner, with the opposite
// corner 39 pixels on in both directions.
TEST (EditorWindow, TheHeaderIsLaidOutAsTheWindowDrawsIt)
{
    EditorFixture f;
    auto& e = *f.editor;
    EXPECT_EQ (e.getWidth(), 1250);
    EXPECT_EQ (e.getHeight(), 580);
    for (int b = 0; b < Kgrt3AudioProcessorEditor::numPageButtons; ++b)
        EXPECT_EQ (e.getPageButton ((Kgrt3AudioProcessorEditor::PageButton) b).getBounds(),
                   juce::Rectangle<int> (13 + 47 * b, 11, 27, 27)) << b;
    EXPECT_EQ (e.getDatabaseSelector().getBounds(), juce::Rectangle<int> (388, 11, 44, 27));
    EXPECT_EQ (e.getFretBoard()->getBounds(), juce::Rectangle<int> (243, 147, 824, 135));
    EXPECT_EQ (e.getPick().getBounds(), juce::Rectangle<int> (919, 130, 58, 126));
    EXPECT_EQ (e.getCurrentPage()->getBounds(), juce::Rectangle<int> (0, 290, 1250, 290));
    const juce::Point<int> tuners[] = { { 165, 252 }, { 123, 253 }, { 80, 255 }, { 80, 137 }, { 122, 138 }, { 165, 137 } };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (e.getTuners()[i]->getBounds(), juce::Rectangle<int> (tuners[i], tuners[i] + juce::Point<int> (39, 39)));
    EXPECT_EQ (e.getReadout (0).getBounds(), juce::Rectangle<int> (116, 87, 140, 23));
    // A string's bounds are relative to the fret board, so they are moved by the board's corner
    // (243, 147) before the comparison. A string at x = 266 in the window thus starts 23 pixels
    // inside the board.
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ (e.getFretBoard()->strings[s]->getBounds().translated (243, 147),
                   juce::Rectangle<int> (266, KVFretTables::stringY[s], 798, KVFretTables::stringHeight[s]));
}

// Tuner 0 is the low E string and tuner 5 the high one, so the string number shown is 6 minus the
// index. Octaves count note 60 as C3: tuner 3 is the G string, open at 55, and lowered by one
// gives 54, written F#2.
TEST (EditorWindow, TunerReadoutsNameTheStringAndItsLoweredPitch)
{
    struct Case { int tuner, value; const char* text1; const char* text2; };
    const Case cases[] = {
        { 3, -1, "String: 3G Tuner: -1", "Pitch: F#2(54)" }, { 0, -2, "String: 6E Tuner: -2", "Pitch: D1(38)" },
        { 5, 0, "String: 1E Tuner: 0", "Pitch: E3(64)" },    { 1, -1, "String: 5A Tuner: -1", "Pitch: G#1(44)" },
        { 4, -2, "String: 2B Tuner: -2", "Pitch: A2(57)" },  { 2, 0, "String: 4D Tuner: 0", "Pitch: D2(50)" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (Kgrt3AudioProcessorEditor::tunerText1 (c.tuner, c.value), c.text1);
        EXPECT_EQ (Kgrt3AudioProcessorEditor::tunerText2 (c.tuner, c.value), c.text2);
    }
}

TEST (EditorWindow, PressingATunerShowsItsReadoutsAndDraggingRetunesTheString)
{
    EditorFixture f;
    auto& e = *f.editor;
    auto& tuner = *e.getTuners()[3];
    // The synchronous notification runs the listeners inside setValue, so the parameter and both
    // texts can be checked at once. The texts follow the value even while the readouts are hidden;
    // pressing the tuner only brings them into view.
    tuner.setValue (-1.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (f.list().getParameter (303), -1.0f);
    EXPECT_EQ (e.getReadout (0).getText(), "String: 3G Tuner: -1");
    EXPECT_EQ (e.getReadout (1).getText(), "Pitch: F#2(54)");
    EXPECT_FALSE (e.getReadout (0).isVisible());
    tuner.mouseDown (kittest::press (tuner));
    EXPECT_TRUE (e.getReadout (0).isVisible());
    EXPECT_TRUE (e.getReadout (1).isVisible());
    tuner.mouseUp (kittest::press (tuner));
    EXPECT_FALSE (e.getReadout (0).isVisible());
    EXPECT_EQ (tuner.getMouseDragSensitivity(), 20);
}

// String 0 has the lowest marker on the screen, at y = 239, and string 5 the highest, at 173.
// String 2 stands two fifths of the way up those 66 pixels, at 213. Values just outside 0 to 5
// hide the marker, and its position is then left unchecked.
TEST (EditorWindow, TheManualStringMarkerStandsBesideItsString)
{
    EditorFixture f;
    auto& marker = f.editor->getStringMarker();
    struct Case { int s; bool shown; juce::Point<int> at; };
    for (const auto& c : { Case { 0, true, { 1117, 239 } }, Case { 5, true, { 1117, 173 } }, Case { 2, true, { 1117, 213 } },
                           Case { -1, false, {} }, Case { 6, false, {} } })
    {
        f.list().forcedString = c.s;
        f.editor->applyGuiFlag (kgFlagForcedString);
        EXPECT_EQ (marker.isVisible(), c.shown) << c.s;
        if (c.shown)
        {
            EXPECT_EQ (marker.getBounds(), juce::Rectangle<int> (c.at.x, c.at.y, 8, 9)) << c.s;
        }
    }
    f.list().forcedString = -1;
}

TEST (EditorWindow, PagesAreMadeWhenFirstChosenAndTheChoiceIsRemembered)
{
    EditorFixture f;
    auto& e = *f.editor;
    EXPECT_NE (e.findPage ("main"), nullptr);
    for (const char* name : { "strum", "riff", "tab", "amp", "fx" })
        EXPECT_EQ (e.findPage (name), nullptr) << name;

    // The first six names make or show each page once; the last three return to pages that already
    // exist. The order ends on "fx" because the click on the page already on show, at the end of
    // the test, relies on it.
    const char* order[] = { "tab", "strum", "riff", "fx", "amp", "main", "tab", "amp", "fx" };
    for (const char* name : order)
    {
        // A page's index in pageNames is also its button's number, so the two orders must stay in
        // step.
        const int index = Kgrt3AudioProcessorEditor::pageNames().indexOf (name);
        auto& button = e.getPageButton ((Kgrt3AudioProcessorEditor::PageButton) index);
        // The toggle is set silently and the handler called by hand, so one click is handled once
        // and without a message loop.
        button.setToggleState (true, juce::dontSendNotification);
        e.buttonClicked (&button);
        auto* page = e.findPage (name);
        ASSERT_NE (page, nullptr) << name;
        EXPECT_EQ (e.getCurrentPage(), page) << name;
        EXPECT_EQ (f.list().pageName, name);
        EXPECT_TRUE (page->isVisible()) << name;
        // The amplifier page fills the whole window; the other pages take the lower half, from y =
        // 290.
        const bool amp = juce::String (name) == "amp";
        EXPECT_EQ (page->getBounds(), amp ? juce::Rectangle<int> (0, 0, 1250, 580) : juce::Rectangle<int> (0, 290, 1250, 290))
            << name;
        for (const auto& other : Kgrt3AudioProcessorEditor::pageNames())
        {
            if (other != name && e.findPage (other) != nullptr)
            {
                EXPECT_FALSE (e.findPage (other)->isVisible()) << name << " hides " << other;
            }
        }
    }

    // The amplifier page covers the guitar but not the page buttons or the database choice.
    auto* amp = e.findPage ("amp");
    // Children with a higher index are drawn in front, so the page has to lie between the fret
    // board below it and the buttons and selector above it.
    EXPECT_LT (e.getIndexOfChildComponent (amp), e.getIndexOfChildComponent (&e.getPageButton (Kgrt3AudioProcessorEditor::mainButton)));
    EXPECT_LT (e.getIndexOfChildComponent (amp), e.getIndexOfChildComponent (&e.getDatabaseSelector()));
    EXPECT_GT (e.getIndexOfChildComponent (amp), e.getIndexOfChildComponent (e.getFretBoard()));

    // Clicking the page on show keeps it and stores its name again.
    f.list().pageName = "main";
    e.buttonClicked (&e.getPageButton (Kgrt3AudioProcessorEditor::fxButton));
    EXPECT_EQ (f.list().pageName, "fx");
    EXPECT_EQ (e.getCurrentPage(), e.findPage ("fx"));
}

TEST (EditorWindow, ANewEditorOpensOnTheRememberedPageOnly)
{
    EditorFixture f ("tab");
    EXPECT_NE (f.editor->findPage ("tab"), nullptr);
    EXPECT_EQ (f.editor->getCurrentPage(), f.editor->findPage ("tab"));
    EXPECT_EQ (f.editor->findPage ("main"), nullptr);
    EXPECT_TRUE (f.editor->getPageButton (Kgrt3AudioProcessorEditor::tabButton).getToggleState());
    EXPECT_TRUE (f.editor->showPage ("main"));
    EXPECT_NE (f.editor->findPage ("main"), nullptr);
    EXPECT_FALSE (f.editor->showPage ("nowhere"));
}

// The keyboard's tooltips are stored from note 24 up, so the tip for note 85 is entry 61.
// Parameter 18 is set directly in the list, and update then brings the pick, the tips and the
// display mode into line. Setting it back to 0 must hide the pick again.
TEST (EditorWindow, TheStrumModeShowsThePickAndTheStrumTooltips)
{
    EditorFixture f;
    auto& keyboard = f.editor->getMainPanel()->keyboardViewport->getKeyboard();
    EXPECT_FALSE (f.editor->getPick().isVisible());
    EXPECT_EQ (keyboard.tooltips[85 - 24], "");
    f.list().setParameter (18, 1.0f);
    f.editor->update();
    EXPECT_TRUE (f.editor->getPick().isVisible());
    EXPECT_EQ (keyboard.tooltips[85 - 24], "Set Strum Time\n*Higher the velocity, shorter the Strum Time");
    EXPECT_EQ (keyboard.displayMode, 3);
    f.list().setParameter (18, 0.0f);
    f.editor->update();
    EXPECT_FALSE (f.editor->getPick().isVisible());
}

TEST (EditorWindow, TheCapoControlMovesTheFretBoardCapo)
{
    EditorFixture f;
    auto& knob = *f.editor->getMainPanel()->capoKnob;
    for (int capo : { 0, 3, 11 })
    {
        knob.setValue (capo, juce::sendNotificationSync);
        EXPECT_EQ (f.editor->getFretBoard()->capo, capo);
        EXPECT_FLOAT_EQ (f.list().getParameter (15), (float) capo);
    }
}

// The test passes with or without an installed database: it requires the red box exactly when the
// status is not "Success". The pixel counts as red when its red exceeds its green by more than 40,
// so 200 against 150 does and 200 against 170 does not.
TEST (EditorWindow, AFailedOrMissingLoadShowsTheRedBoxAndSuccessDoesNot)
{
    EditorFixture f;
    const auto status = f.fixture.processor->getLoadingStatus();
    const auto painted = kittest::paint (*f.editor);
    const auto pixel = painted.getPixelAt (310, 140);
    const bool red = pixel.getRed() > pixel.getGreen() + 40;
    EXPECT_EQ (red, status != "Success") << "status \"" << status << "\"";
}

TEST (EditorWindow, TheDatabaseChoiceShowsTheLoadedDatabaseOrNothingWithoutCrashing)
{
    EditorFixture f;
    auto& selector = f.editor->getDatabaseSelector();
    // This is a copy, since dbName is overwritten below and has to be put back for the last check.
    // A name that is neither of the two known ones gives -1, meaning no choice is shown.
    const auto name = f.fixture.processor->getInstrument().dbName;
    const int expected = name == "KGRTFg" ? 0 : (name == "KGRTPk" ? 1 : -1);
    EXPECT_EQ (selector.currentIndex, expected);

    f.fixture.processor->getInstrument().dbName = "nothing loaded";
    f.editor->applyGuiFlag (kgFlagDatabaseSelected);
    EXPECT_EQ (selector.currentIndex, -1);
    kittest::paint (selector);   // draws nothing rather than a picture that is not there
    f.fixture.processor->getInstrument().dbName = name;
    f.editor->applyGuiFlag (kgFlagDatabaseSelected);
    EXPECT_EQ (selector.currentIndex, expected);
}

TEST (EditorWindow, AnEditorHiddenWhileALoadEndedIsUsableWhenShownAgain)
{
    EditorFixture f;
    auto& e = *f.editor;
    e.setVisible (true);
    e.showLoading();
    EXPECT_TRUE (e.isShowingLoading());
    EXPECT_FALSE (e.isEnabled());
    e.setVisible (false);   // the load ends meanwhile: its message finds the editor hidden
    // Called directly, as the message at a load's end would call it. A hidden editor keeps its
    // loading state here, and becoming visible is what clears it and enables the editor again.
    e.changeListenerCallback (f.fixture.processor.get());
    EXPECT_TRUE (e.isShowingLoading());
    e.setVisible (true);
    EXPECT_FALSE (e.isShowingLoading());
    EXPECT_TRUE (e.isEnabled());
}

TEST (EditorWindow, OpensOnTheDesktopAndSlidesThroughEveryPage)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs an X display (the test script starts Xvfb with a window manager)";
    EditorFixture f ("main", true);
    auto& e = *f.editor;
    e.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    e.setTopLeftPosition (40, 40);
    e.setVisible (true);
    kittest::runMessages (100);
    for (const auto& name : { "strum", "riff", "tab", "fx", "amp", "main", "tab" })
    {
        const int index = Kgrt3AudioProcessorEditor::pageNames().indexOf (name);
        auto& button = e.getPageButton ((Kgrt3AudioProcessorEditor::PageButton) index);
        button.setToggleState (true, juce::dontSendNotification);
        e.buttonClicked (&button);
        kittest::runMessages (400);   // the 250 ms slide and the animator's last message
        auto* page = e.findPage (name);
        ASSERT_NE (page, nullptr);
        EXPECT_TRUE (page->isVisible()) << name;
        EXPECT_EQ (page->getY(), juce::String (name) == "amp" ? 0 : 290) << name;
        // A page that slides out has to be hidden once its slide ends. Counting the visible pages
        // finds one left behind, even where the new page covers it.
        int shown = 0;
        for (const auto& other : Kgrt3AudioProcessorEditor::pageNames())
            if (auto* p = e.findPage (other); p != nullptr && p->isVisible())
                ++shown;
        EXPECT_EQ (shown, 1) << "only " << name << " is left on show";
    }
    e.removeFromDesktop();
}

TEST (EditorWindow, ChangesMadeElsewhereReachTheCapoAndThePickAccentControls)
{
    EditorFixture f;
    auto& e = *f.editor;
    // As automation or a preset would: the value is set, the widgets refresh on the controller's tick.
    f.fixture.processor->setParameterFromGUI (15, 4.0f, nullptr);
    f.fixture.processor->setParameterFromGUI (5, 2.5f, nullptr);
    // The refresh gives the knobs their new values, but the board's capo follows through a message
    // that is still waiting, so the loop runs briefly before the checks.
    e.refreshWidgets();
    kittest::runMessages (30);
    EXPECT_EQ (e.getFretBoard()->capo, 4) << "the capo knob's change message moves the board's capo";
    EXPECT_DOUBLE_EQ (e.getMainPanel()->capoKnob->getValue(), 4.0);
    EXPECT_DOUBLE_EQ (e.getAccentKnob (0).getValue(), 2.5);
    EXPECT_DOUBLE_EQ (e.getAccentField (0).getValue(), 2.5);

    // The knob writes through the plug-in and frames its drag as one gesture.
    e.getAccentKnob (1).setValue (1.2, juce::sendNotificationSync);
    // Writing from the knob reaches parameter 6 at once, while the field beside it changes only at
    // the next refresh.
    EXPECT_FLOAT_EQ (f.list().getParameter (6), 1.2f);
    e.refreshWidgets();
    EXPECT_DOUBLE_EQ (e.getAccentField (1).getValue(), 1.2) << "its field follows";
}

TEST (EditorWindow, ThePickGoesToTheStringOfTheSoundingNoteAddedLast)
{
    EditorFixture f;
    auto& controller = f.fixture.processor->getPluginController();
    controller.timerCallback();   // the controller's tick sees the open editor
    auto report = [&controller] (int type, int string, int fret)
    {
        KVCtrlMsg msg;
        msg.type = type;
        msg.ext.playedString = string;
        msg.ext.playedFret = fret;
        controller.notifyUiNoteUpdate (msg);
    };
    // Strings 2, 4 and 1 start in that order; a note on string 5 starts
    // after them and ends before the editor's next refresh: it no longer
    // sounds, so the pick does not follow it.
    report (KVCtrlMsg::NoteOn, 2, 3);
    report (KVCtrlMsg::NoteOn, 4, 2);
    report (KVCtrlMsg::NoteOn, 1, 5);
    report (KVCtrlMsg::NoteOn, 5, 7);
    // Strings 2, 4 and 1 are left sounding, and 1 was added last, so the pick is expected at
    // position 1.
    report (KVCtrlMsg::NoteOff, 5, 7);
    controller.raiseGuiFlag (kgFlagPickToNote);
    controller.timerCallback();
    EXPECT_EQ (f.editor->getPick().position, 1);
    EXPECT_EQ (f.editor->getPick().pickImage->getPosition(), juce::Point<int> (3, 53));

    // With nothing sounding the pick stays where it is.
    report (KVCtrlMsg::ReleaseAll, -1, -1);
    controller.raiseGuiFlag (kgFlagPickToNote);
    controller.timerCallback();
    EXPECT_EQ (f.editor->getPick().position, 1);
}

// Calls the field's paint directly on a taller picture, because painting through the component
// would clip at its bounds and hide any overflow. With a margin of 10 the picture has 31 rows, and
// the field owns rows 10 to 20.
TEST (EditorWindow, TheAccentuationValuesFitTheirElevenPixelFields)
{
    EditorFixture f;
    auto& e = *f.editor;
    for (int i : { 0, 1 })
    {
        auto& field = e.getAccentField (i);
        ASSERT_EQ (field.getHeight(), 11);
        // The field painted into a picture with room above and below: its
        // figures must keep to its own 11 rows, and be there.
        const int margin = 10;
        juce::Image image (juce::Image::ARGB, field.getWidth(), field.getHeight() + 2 * margin, true,
                           juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            g.setOrigin (0, margin);
            field.paint (g);
        }
        int outside = 0, whiteInside = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                const bool inField = y >= margin && y < margin + field.getHeight();
                // The picture starts fully transparent, so even a faint pixel outside the field's
                // rows counts as overflow. The bright pixels inside are counted too, or an empty
                // field would pass.
                outside += ! inField && pixel.getAlpha() > 0 ? 1 : 0;
                whiteInside += inField && pixel.getBrightness() > 0.8f ? 1 : 0;
            }
        EXPECT_EQ (outside, 0) << "field " << i << ": pixels drawn over the edge of the field";
        EXPECT_GT (whiteInside, 5) << "field " << i << ": its value is written";
    }
}

// Which frame of its picture each widget shows, told apart by pixel probes on
// strips whose frames are distinct solid colours.

#include "DrawList.h"
#include "KitTestSupport.h"
#include "support/ProcessorFixture.h"

#include "plugin/KVLocalisedStrings.h"
#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/FXClickTextButton.h"
#include "ui/foundation/FXMeter.h"
#include "ui/foundation/KVComboBoxV1.h"
#include "ui/foundation/KVDualStateButton.h"
#include "ui/foundation/KVIndexButton.h"
#include "ui/foundation/KVKnob.h"
#include "ui/foundation/KVLookAndFeelWhite.h"
#include "ui/foundation/KVPopUpIndexButton.h"
#include "ui/foundation/KVPopupImageIndexButton.h"
#include "ui/foundation/KVSimpleComboBox.h"
#include "ui/foundation/KVSimpleStateButton.h"
#include "ui/foundation/KVSliderH.h"
#include "ui/foundation/KVSpinner.h"
#include "ui/foundation/KVStarsV1.h"
#include "ui/foundation/KVStateButton.h"
#include "ui/foundation/KVStateIndicator.h"
#include "ui/foundation/KVString.h"
#include "ui/foundation/KVPoint.h"

#include <gtest/gtest.h>

#include <functional>

using kittest::frameAt;
using kittest::strip;

// The probe at (10, 5) is the middle of a 20 by 10 frame; frameAt turns its colour into a frame
// number, or -1 where no frame shows. Three frames stand for rest, hover and on, two for off and
// on, so frame 1 means different things by strip length.
TEST (FrameChoice, ToggleButtonsShowTheirStateByTheirStripLength)
{
    struct Case
    {
        int frames;
        bool on;
        juce::Button::ButtonState state;
        int expected;
    };
    const Case cases[] = {
        { 3, false, juce::Button::buttonNormal, 0 },
        { 3, false, juce::Button::buttonOver, 1 },
        { 3, true, juce::Button::buttonOver, 2 },   // on wins over hover
        { 2, false, juce::Button::buttonNormal, 0 },
        { 2, true, juce::Button::buttonNormal, 1 },
    };
    for (const auto& c : cases)
    {
        KVStateButton button (nullptr, strip (20, 10, c.frames), nullptr, 0);
        button.setSize (20, 10);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setState (c.state);
        SCOPED_TRACE (c.frames);
        EXPECT_EQ (frameAt (kittest::paint (button), 10, 5), c.expected);
    }

    // Here frame 2 belongs to the pressed state, where the button above uses it for on.
    KVSimpleStateButton simple (nullptr, strip (20, 10, 3));
    simple.setSize (20, 10);
    simple.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (frameAt (kittest::paint (simple), 10, 5), 0) << "three frames ignore the toggle";
    simple.setState (juce::Button::buttonDown);
    EXPECT_EQ (frameAt (kittest::paint (simple), 10, 5), 2);

    KVStateIndicator lamp (strip (8, 8, 2));
    KVStateButton withLamp (nullptr, strip (20, 10, 3), nullptr, 0);
    // The button is given the lamp's address, so the lamp is declared first and destroyed last.
    // The toggles are sent synchronously so that the lamp has changed by the time it is painted.
    withLamp.lamp = &lamp;
    withLamp.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (frameAt (kittest::paint (lamp), 4, 4), 1) << "the lamp follows the toggle";
    withLamp.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (frameAt (kittest::paint (lamp), 4, 4), 0);

    KVDualStateButton dual (nullptr, strip (20, 10, 2), strip (20, 10, 2));
    dual.setState (juce::Button::buttonOver);
    EXPECT_EQ (frameAt (kittest::paint (dual), 10, 5), 1) << "hover shows the lower frame";
}

TEST (FrameChoice, DisabledAndHoveredButtonsDimAsTheirKindSays)
{
    FXClickButton click (nullptr, strip (20, 10, 2), juce::Image());
    click.setSize (20, 10);
    click.setEnabled (false);
    // Half of 255 is 127.5; the tolerance of 2 absorbs the rounding of the blend.
    EXPECT_NEAR (kittest::paint (click).getPixelAt (10, 5).getAlpha(), 128, 2);

    KVStateButton twoFrames (nullptr, strip (20, 10, 2), nullptr, 0);
    twoFrames.setSize (20, 10);
    twoFrames.setState (juce::Button::buttonOver);
    // Two frames leave none for hover, which dims the rest frame instead: 0.75 * 255 is about 191.
    EXPECT_NEAR (kittest::paint (twoFrames).getPixelAt (10, 5).getAlpha(), 191, 2);
}

TEST (FrameChoice, IndexButtonsCycleAndNeverPaintOutsideTheirStrip)
{
    KVIndexButton button (nullptr, strip (20, 10, 4), nullptr, 0);
    button.setSize (20, 10);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i)
    {
        seen.push_back (frameAt (kittest::paint (button), 10, 5));
        // triggerClick only posts the click, so messages must run before the next picture is read.
        // The frame is taken before the click, which makes the first entry the initial state and
        // the fifth the wrap from 3 to 0.
        button.triggerClick();
        kittest::runMessages (5);
    }
    EXPECT_EQ (seen, (std::vector<int> { 0, 1, 2, 3, 0 }));

    // An index outside 0 to 3 is neither clamped nor wrapped: it gives no frame, and nothing is
    // painted.
    button.state = 7;   // a value the strip has no frame for
    EXPECT_EQ (button.currentFrame(), -1);
    EXPECT_EQ (frameAt (kittest::paint (button), 10, 5), -1);
    button.state = -1;
    EXPECT_EQ (frameAt (kittest::paint (button), 10, 5), -1);
}

TEST (FrameChoice, KnobsPickTheirFilmStripFrameFromTheValue)
{
    KVKnob knob (nullptr, strip (10, 10, 31), nullptr, 0, 0.0);
    knob.setSize (10, 10);
    knob.setRange (0.0, 1.0, 0.0);
    // The frame is the value times 30, cut down to a whole number. 0.999 gives 29.97 and so frame
    // 29, which rounding would turn into 30.
    const std::pair<double, int> cases[] = { { 0.0, 0 }, { 0.5, 15 }, { 0.999, 29 }, { 1.0, 30 } };
    for (const auto& [value, frame] : cases)
    {
        knob.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (knob.currentFrame(), frame) << value;
    }
    // The loop left the knob at 1.0, so this paints frame 30.
    const auto painted = kittest::paint (knob);
    EXPECT_NEAR (painted.getPixelAt (5, 5).getBrightness(), 1.0f, 0.01f) << "the last frame is white";

    KVKnob chorus (nullptr, strip (10, 10, 31), nullptr, 0, 1.0);
    // A knob with this name and an interval of 1 has two positions, shown by frames 12 and 18,
    // three either side of the middle frame 15, instead of the ends of the strip.
    chorus.setName ("JC120 Chorus Knob");
    chorus.setSize (10, 10);
    chorus.setRange (0.0, 1.0, 1.0);
    chorus.setValue (0.0);
    EXPECT_EQ (chorus.currentFrame(), 12);
    chorus.setValue (1.0);
    EXPECT_EQ (chorus.currentFrame(), 18);

    KVSliderH bar (nullptr, strip (20, 5, 96), nullptr, 0, 0.0);
    bar.setSize (20, 26);
    bar.setRange (0.0, 1.0, 0.0);
    // 0.5 gives 48 here; cutting 0.5 * 95 = 47.5 down, as the knob does, would give 47.
    for (const auto& [value, frame] : { std::pair<double, int> { 0.0, 0 }, { 0.5, 48 }, { 1.0, 95 } })
    {
        bar.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (bar.currentFrame(), frame);
    }
    // (26 - 5) / 2 is 10.5, cut down to 10, so the frame fills rows 10 to 14 and row 9 stays
    // empty.
    const auto barImage = kittest::paint (bar);
    EXPECT_EQ (barImage.getPixelAt (10, 9).getAlpha(), 0);
    EXPECT_GT (barImage.getPixelAt (10, 10).getAlpha(), 0) << "a 5-pixel frame sits at y 10 in a 26-pixel bar";
}

TEST (FrameChoice, TheSidewaysBarDimsUnderThePointer)
{
    /** A bar drawn as under the pointer, whatever the display's pointer does. */
    struct Bar : KVSliderH
    {
        using KVSliderH::KVSliderH;
        bool hovered = false;
        bool isHovered() const override { return hovered; }
    } bar (nullptr, strip (20, 5, 96), nullptr, 0, 1.0);
    bar.setSize (20, 26);
    bar.setRange (0.0, 1.0, 0.0);
    EXPECT_EQ (kittest::paint (bar).getPixelAt (10, 12).getAlpha(), 255);
    // Painting asks isHovered afresh, so setting the flag is enough and no mouse event is needed.
    bar.hovered = true;
    EXPECT_NEAR (kittest::paint (bar).getPixelAt (10, 12).getAlpha(), 191, 2) << "0.75 under the pointer";
}

TEST (FrameChoice, ListBoxesShowRestHoverAndOpenFrames)
{
    // Painted away from the pointer (on no window at all): the rest look.
    struct Rest { int frames; int shown; };
    // Only the three-frame strip has a rest picture. Two frames start at hover, and strips of one
    // or four draw nothing.
    for (const auto& c : { Rest { 3, 0 }, Rest { 2, -1 }, Rest { 1, -1 }, Rest { 4, -1 } })
    {
        KVSimpleComboBox box (nullptr, strip (30, 26, c.frames));
        box.setSize (30, 26);
        EXPECT_EQ (frameAt (kittest::paint (box), 15, 13), c.shown) << c.frames << " frames at rest";
    }
    // The hover and open frames show only under the pointer: an open list the
    // pointer has left shows the rest look.
    struct Case { int frames; bool hovered, open; int shown; };
    const Case cases[] = { { 3, false, false, 0 }, { 3, true, false, 1 }, { 3, true, true, 2 }, { 3, false, true, 0 },
                           { 2, false, false, -1 }, { 2, true, false, 0 }, { 2, true, true, 1 }, { 2, false, true, -1 },
                           { 1, true, false, -1 } };
    // frameFor takes hover and open as arguments, so these cases need neither a pointer nor an
    // open list. With two frames each answer is one lower than with three: rest -1, hover 0, open
    // 1.
    for (const auto& c : cases)
    {
        KVSimpleComboBox box (nullptr, strip (30, 26, c.frames));
        box.setSize (30, 26);
        EXPECT_EQ (box.frameFor (c.hovered, c.open), c.shown) << c.frames << c.hovered << c.open;
    }

    KVComboBoxV1 pictures (nullptr, nullptr, 0);
    pictures.setSize (20, 10);
    // addPictureItem is given no id; the first item answers to id 1, which is why the plain item
    // takes 2.
    pictures.addPictureItem ("a", strip (20, 10, 2));
    pictures.addItem ("no picture", 2);
    EXPECT_EQ (frameAt (kittest::paint (pictures), 10, 5), 0) << "no choice yet: the first item's picture";
    pictures.setSelectedId (1, juce::dontSendNotification);
    EXPECT_EQ (frameAt (kittest::paint (pictures), 10, 5), 0);
    // The first item's picture stands in only while nothing is chosen. A chosen item without a
    // picture leaves the box empty.
    pictures.setSelectedId (2, juce::dontSendNotification);
    EXPECT_EQ (pictures.currentPicture(), -1);
    EXPECT_EQ (frameAt (kittest::paint (pictures), 10, 5), -1);
}

TEST (FrameChoice, TextButtonsShowTheirFramesByStripLengthAndAOneFramePictureOnlyOnHover)
{
    struct Case { int frames; juce::Button::ButtonState state; int shown; int alpha; };
    // Hover has its own frame in a strip of three, dims frame 0 to 191 in a strip of two, and is
    // what makes a single frame appear at all. Four frames fit none of these layouts and paint
    // nothing.
    const Case cases[] = {
        { 3, juce::Button::buttonNormal, 0, 255 }, { 3, juce::Button::buttonOver, 1, 255 }, { 3, juce::Button::buttonDown, 2, 255 },
        { 2, juce::Button::buttonNormal, 0, 255 }, { 2, juce::Button::buttonOver, 0, 191 }, { 2, juce::Button::buttonDown, 1, 255 },
        { 1, juce::Button::buttonNormal, -1, 0 }, { 1, juce::Button::buttonOver, 0, 255 },
        { 4, juce::Button::buttonOver, -1, 0 },
    };
    for (const auto& c : cases)
    {
        FXClickTextButton button (nullptr, strip (40, 20, c.frames), {});
        button.setSize (40, 20);
        button.setState (c.state);
        const auto painted = kittest::paint (button);
        const auto pixel = painted.getPixelAt (2, 2);
        SCOPED_TRACE (juce::String (c.frames) + " frames, state " + juce::String ((int) c.state));
        EXPECT_NEAR (pixel.getAlpha(), c.alpha, 2);
        // The alpha is put back to 255 because a dimmed frame 0 would not equal the solid colour.
        // Where nothing is shown there is no colour to compare.
        if (c.shown >= 0)
            EXPECT_EQ (pixel.withAlpha ((juce::uint8) 255), kittest::frameColour (c.shown));
    }
}

TEST (FrameChoice, TextButtonsAreWhiteSkinnedAndWriteTheirTextTranslated)
{
    FXClickTextButton button (nullptr, strip (90, 20, 3), "Save");
    button.setSize (90, 20);
    EXPECT_EQ (&button.getLookAndFeel(), &KVLookAndFeelWhite::getDefault()) << "the white skin without being asked";

    // In Chinese, as the product installs it: the mappings and the language.
    // "Save" is drawn exactly as its translation given as the text itself.
    const auto chinese = juce::String::fromUTF8 ("\xe4\xbf\x9d\xe5\xad\x98");
    // JUCE takes ownership of the mappings and deletes them when they are replaced, here by the
    // nullptr below. The false keeps the keys case-sensitive, so the entry has to match the
    // button's text exactly.
    juce::LocalisedStrings::setCurrentMappings (
        new juce::LocalisedStrings ("language: Chinese\n\"Save\" = \"" + chinese + "\"\n", false));
    KVLocalisedStrings::langType_ = 1;
    // The mappings have no entry for this Chinese text, so it is drawn as given and serves as the
    // reference.
    FXClickTextButton translated (nullptr, strip (90, 20, 3), chinese);
    translated.setSize (90, 20);
    const auto shown = kittest::paint (button), expected = kittest::paint (translated);
    // Language and mappings are global, so they are put back as soon as both pictures exist. The
    // comparison needs only the pictures.
    KVLocalisedStrings::langType_ = 0;
    juce::LocalisedStrings::setCurrentMappings (nullptr);
    int differing = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 90; ++x)
            differing += shown.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0) << "the translation, not the English word";
    EXPECT_EQ (button.getButtonText(), "Save") << "the text itself stays as given";

    // The skin's own button colour (black) when the owner gives none.
    FXClickTextButton plain (nullptr, {}, "MMMM");
    plain.setSize (90, 20);
    const auto painted = kittest::paint (plain);
    juce::Colour darkest = juce::Colours::white;
    // Taking only fully opaque pixels leaves out the blended edges of the letters. If no text were
    // drawn, darkest would stay white and the check would fail.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 90; ++x)
            if (const auto p = painted.getPixelAt (x, y); p.getAlpha() == 255 && p.getBrightness() < darkest.getBrightness())
                darkest = p;
    EXPECT_EQ (darkest, juce::Colour (KVLookAndFeelWhite::getDefault().findColour (juce::TextButton::textColourOnId)));
}

TEST (FrameChoice, MenuWidgetsShowTheirTitleAndChoiceAndTheLowerFrameWhileTheirListIsOpen)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    constexpr int capo = 15;   // 0..11
    // The value 3 lies past the end of a two-frame strip on purpose: this button's frames tell
    // closed from open, not which value is chosen.
    fixture.processor->setParameterFromGUI (capo, 3.0f, nullptr);
    juce::StringArray names;
    for (int i = 0; i <= 11; ++i)
        names.add (juce::String (i));
    KVPopUpIndexButton capoMenu (nullptr, strip (80, 20, 2), &list, capo, names, "Capo ");
    capoMenu.setSize (80, 20);
    EXPECT_EQ (frameAt (kittest::paint (capoMenu), 1, 1), 0) << "a value past the strip's frames still shows the closed frame";
    EXPECT_EQ (kittest::DrawList::of (capoMenu).textIn ({ 0.0f, 0.0f, 80.0f, 20.0f }).removeCharacters (" "), "Capo3");
    capoMenu.setState (juce::Button::buttonOver);
    const auto hovered = kittest::paint (capoMenu);
    EXPECT_NEAR (hovered.getPixelAt (1, 1).getAlpha(), 128, 2) << "half opacity under the mouse";
    // Takes the strongest alpha of the whole button. Text drawn at full opacity over the faded
    // picture would push some pixel well above 128.
    int strongest = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 80; ++x)
            strongest = juce::jmax (strongest, (int) hovered.getPixelAt (x, y).getAlpha());
    EXPECT_LE (strongest, 130) << "the text fades with the picture";
    capoMenu.setState (juce::Button::buttonNormal);

    KVComboBoxV1 pictures (nullptr, nullptr, 0);
    pictures.setSize (20, 10);
    pictures.addPictureItem ("a", strip (20, 10, 2));
    pictures.addPictureItem ("b", strip (20, 10, 2));
    // The checks above need no window and have run by now; GTEST_SKIP leaves the test here.
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "the open lists need a display (the test script starts Xvfb)";

    // Away from the pointer, which would dim the button. The window holds the
    // keyboard focus: a menu closes itself when none of the program's windows
    // has it.
    juce::Component window;
    // Declared after the widgets and so destroyed before them; it does not own its children.
    window.setBounds (400, 300, 200, 100);
    window.addAndMakeVisible (capoMenu);
    window.addAndMakeVisible (pictures);
    pictures.setTopLeftPosition (100, 0);
    window.setWantsKeyboardFocus (true);
    window.addToDesktop (0);
    window.setVisible (true);
    // Each wait lasts until its condition holds, for as long as a loaded machine may need.
    auto waitFor = [] (std::function<bool()> done) {
        // Gives up after 30 seconds. The condition is evaluated once more for the result, so it
        // has to bear repeated calls, even after it has held.
        const auto giveUp = juce::Time::getMillisecondCounter() + 30000;
        while (! done() && juce::Time::getMillisecondCounter() < giveUp)
            kittest::runMessages (10);
        return done();
    };
    // Asks for the focus at each poll, as another program may take it at any time. The window must
    // hold it and the process must be in the foreground.
    auto focused = [&window] {
        window.grabKeyboardFocus();
        return window.hasKeyboardFocus (false) && juce::Process::isForegroundProcess();
    };
    // An open menu is JUCE's current modal component; isShowing adds that it has really reached
    // the screen.
    auto menuShowing = [] {
        auto* menu = juce::Component::getCurrentlyModalComponent();
        return menu != nullptr && menu->isShowing();
    };
    // The frame shown while the list is open, read as soon as the list is seen
    // on the screen. A list that closed before (another program took the
    // focus) is opened again.
    auto frameWhileOpen = [&] (std::function<bool()> open, std::function<void()> reopen, std::function<int()> frame) {
        // -2 means that the list was never seen open, as distinct from the -1 of a frame reader
        // that finds no matching frame.
        int shown = -2;
        waitFor ([&] {
            // The frame is read only when the widget counts as open and a menu is on the screen.
            // While the widget is closed and the window has the focus, reopen runs, which is also
            // how the list opens the first time. In between, the poll just waits.
            if (open() && menuShowing())
            {
                shown = frame();
                return true;
            }
            if (! open() && focused())
                reopen();
            return false;
        });
        return shown;
    };

    // The frame under the button's text, whatever the opacity the mouse gives it.
    auto shownFrame = [&capoMenu] {
        // The opacity is taken out before comparing. A fully transparent pixel is ruled out first,
        // since it shows no frame.
        const auto pixel = kittest::paint (capoMenu).getPixelAt (1, 1);
        for (int f = 0; f < 2; ++f)
            if (pixel.getAlpha() > 0 && pixel.withAlpha ((juce::uint8) 255) == kittest::frameColour (f))
                return f;
        return -1;
    };
    ASSERT_TRUE (waitFor (focused)) << "the window never got the keyboard focus";
    // triggerClick is asynchronous, and until the click arrives the button's toggle is still off.
    // The flag makes a posted click count as open, so the next poll does not post a second one;
    // onClick clears it.
    bool clickPending = false;
    capoMenu.onClick = [&clickPending] { clickPending = false; };
    EXPECT_EQ (frameWhileOpen ([&] { return capoMenu.getToggleState() || clickPending; },
                               [&] {
                                   clickPending = true;
                                   capoMenu.triggerClick();
                               },
                               shownFrame),
               1)
        << "the open frame while the menu shows";
    juce::PopupMenu::dismissAllActiveMenus();
    // The toggle is awaited because the menu's closing is reported through messages. Only then
    // does the closed frame show.
    waitFor ([&] { return ! capoMenu.getToggleState(); });
    EXPECT_EQ (shownFrame(), 0) << "closed again";
    EXPECT_FALSE (capoMenu.choiceMade);

    // No click is posted for this box, so isPopupActive alone tells whether the list was opened.
    EXPECT_EQ (frameWhileOpen ([&] { return pictures.isPopupActive(); }, [&] { pictures.showPopup(); },
                               [&] { return frameAt (kittest::paint (pictures), 10, 5); }),
               1)
        << "the open frame while the list shows";
    pictures.hidePopup();
    // Waits for both the box's own flag and the menu on the screen, so that no open list affects
    // the last picture.
    waitFor ([&] { return ! pictures.isPopupActive() && ! menuShowing(); });
    EXPECT_EQ (frameAt (kittest::paint (pictures), 10, 5), 0);
    window.removeFromDesktop();
}

TEST (FrameChoice, SelectorsWithoutAChoiceDrawNothing)
{
    KVPopupImageIndexButton button (nullptr, { { "A", strip (20, 10, 2) }, { "B", strip (20, 10, 2) } });
    button.setSize (20, 10);
    EXPECT_EQ (button.currentIndex, -1);
    EXPECT_EQ (frameAt (kittest::paint (button), 10, 5), -1);
    // Index 5 is past the two items and paints nothing, like the initial -1. Index 1 then shows
    // frame 0 of the second item's strip, its closed look.
    button.setCurrentIndex (5);
    EXPECT_EQ (frameAt (kittest::paint (button), 10, 5), -1);
    button.setCurrentIndex (1);
    EXPECT_EQ (frameAt (kittest::paint (button), 10, 5), 0);
    // A JUCE menu reports 0 when it closes without a choice, so items count from 1 and a result of
    // 1 becomes index 0.
    button.menuResult (0);
    EXPECT_EQ (button.currentIndex, 1) << "a dismissed menu keeps the choice";
    button.menuResult (1);
    EXPECT_EQ (button.currentIndex, 0);
}

TEST (FrameChoice, StarsStringAndMetersShowTheirState)
{
    // Six frames cover ratings 0 to 5, which makes the rating itself the frame number.
    KVStarsV1 stars (strip (75, 26, 6));
    stars.setRating (3);
    EXPECT_EQ (frameAt (kittest::paint (stars), 37, 13), 3);

    KVString string (strip (30, 9, 3));
    string.setSize (30, 9);
    string.vibrating = true;
    std::vector<int> frames;
    for (int i = 0; i < 4; ++i)
    {
        frames.push_back (frameAt (kittest::paint (string), 15, 4));
        string.step();
    }
    EXPECT_EQ (frames, (std::vector<int> { 0, 1, 2, 0 }));
    // The loop left frame 1 and this step moves on to 2, so the string is away from its rest frame
    // when the vibration ends.
    string.step();
    string.vibrating = false;
    string.step();
    EXPECT_EQ (string.currentFrame(), 0);

    FXMeter up (strip (12, 201, 1), FXMeter::Direction::upward);
    FXMeter down (strip (12, 201, 1), FXMeter::Direction::downward);
    FXMeter right (strip (153, 12, 1), FXMeter::Direction::rightward);
    // The scale runs from -60 to 0 dB and is clamped at both ends. Upward and rightward bars grow
    // with the level, the downward one as the level falls: -12 dB lights 12/60 of 201, 40.2, so 40
    // pixels. At -30 dB half of 201 is 100.5 and the upward bar lights 101; half of 153 is 76.5
    // and the rightward bar lights 76.
    struct Case { FXMeter* meter; float db; int lit; };
    const Case cases[] = { { &up, -30.0f, 101 }, { &up, -60.0f, 0 }, { &up, -70.0f, 0 }, { &up, 0.0f, 201 },
                           { &down, -12.0f, 40 }, { &down, -60.0f, 201 }, { &down, 3.0f, 0 }, { &right, -30.0f, 76 } };
    for (const auto& c : cases)
    {
        c.meter->setLevel (c.db);
        EXPECT_EQ (c.meter->litLength(), c.lit) << c.db;
    }
    up.setSize (12, 201);
    up.setLevel (-30.0f);
    // The 101 lit pixels stand at the bottom, in rows 100 to 200, so row 99 is the last empty one.
    const auto painted = kittest::paint (up);
    EXPECT_EQ (painted.getPixelAt (6, 99).getAlpha(), 0);
    EXPECT_EQ (frameAt (painted, 6, 100), 0);

    // Stereo: the left channel at the left edge, the right channel at the right edge.
    FXMeter stereo (strip (12, 201, 1), FXMeter::Direction::upward);
    // With a 12-pixel picture in a 35-pixel meter the bars cover columns 0 to 11 and 23 to 34, and
    // the edges of both are probed. The right one at -12 dB leaves 40 rows empty, so its first lit
    // row is 40.
    stereo.setSize (35, 201);
    stereo.setLevels (-30.0f, -12.0f);
    const auto both = kittest::paint (stereo);
    struct Column { int x, firstLitRow; };
    for (const auto& c : { Column { 0, 100 }, Column { 11, 100 }, Column { 23, 40 }, Column { 34, 40 } })
    {
        EXPECT_EQ (both.getPixelAt (c.x, c.firstLitRow - 1).getAlpha(), 0) << c.x;
        EXPECT_EQ (frameAt (both, c.x, c.firstLitRow), 0) << c.x;
        EXPECT_EQ (frameAt (both, c.x, 200), 0) << c.x;
    }
    // Column 17 is the middle of the gap, which spans columns 12 to 22.
    for (int y = 0; y < 201; y += 20)
        EXPECT_EQ (both.getPixelAt (17, y).getAlpha(), 0) << "nothing between the bars, row " << y;
}

TEST (FrameChoice, TheSpinnerTurnsOnePetalAStepAndKeepsItsPlace)
{
    KVSpinner spinner;
    spinner.setSize (40, 40);
    EXPECT_EQ (spinner.getCurrentIndex(), 0);
    // Index 0 exists only before the first step. After that the count runs from 1 to 12 and
    // returns to 1, so the thirteenth step ends on 1, not 0.
    spinner.step();
    EXPECT_EQ (spinner.getCurrentIndex(), 1);
    for (int i = 0; i < 11; ++i)
        spinner.step();
    EXPECT_EQ (spinner.getCurrentIndex(), 12);
    spinner.step();
    EXPECT_EQ (spinner.getCurrentIndex(), 1);
    spinner.setVisible (false);
    spinner.setVisible (true);
    EXPECT_EQ (spinner.getCurrentIndex(), 1);
    const auto a = kittest::paint (spinner);
    spinner.step();
    const auto b = kittest::paint (spinner);
    int differing = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 10) << "the grey trail moves on";
}

TEST (FrameChoice, TheSpinnersLitPetalTurnsClockwiseFromTheBottom)
{
    // A quarter turn on (index 3) lights the petal on the left; three
    // quarters (index 9) the one on the right. White petals over black: the lit
    // one is the grey one.
    KVSpinner spinner;
    spinner.setSize (50, 50);
    const auto brightnessAt = [&spinner] (int index, int x, int y) {
        // Steps the shared spinner round until it stands at the index. Only 1 to 12 may be asked
        // for: 0 does not come back after the first step, and the loop would not end.
        while (spinner.getCurrentIndex() != index)
            spinner.step();
        juce::Image image (juce::Image::ARGB, 50, 50, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        spinner.paintEntireComponent (g, true);
        return image.getPixelAt (x, y).getBrightness();
    };
    // The same pixel is read lit and unlit, so the check does not hang on the petal's exact shade.
    // Columns 7 and 43 lie 18 pixels either side of the centre, and 3 of 12 steps make a quarter
    // turn.
    const float unlitLeft = brightnessAt (9, 7, 25);
    const float litLeft = brightnessAt (3, 7, 25);
    const float unlitRight = brightnessAt (3, 43, 25);
    const float litRight = brightnessAt (9, 43, 25);
    EXPECT_GT (unlitLeft, 0.75f) << "a white petal stands there";
    EXPECT_LT (litLeft, unlitLeft - 0.1f);
    EXPECT_GT (unlitRight, 0.75f);
    EXPECT_LT (litRight, unlitRight - 0.1f);
}

TEST (FrameChoice, SelfPaintedPointsSplitTheirPictureIntoNormalAndHighlightedHalves)
{
    juce::MemoryOutputStream png;
    // The same picture goes in once as PNG bytes and once as a decoded image, and both must give
    // the same halves.
    juce::PNGImageFormat().writeImageToStream (kittest::strip (19, 19, 2), png);
    const juce::Image decoded = kittest::strip (19, 19, 2);
    const KVPoint fromBytes (png.getData(), (int) png.getDataSize());
    const KVPoint fromImage (decoded);
    for (const auto* point : { &fromBytes, &fromImage })
    {
        // 19 / 2 in whole numbers.
        EXPECT_EQ (point->radius, 9);
        EXPECT_FALSE (point->highlighted);
        ASSERT_EQ (point->normalImage.getBounds(), juce::Rectangle<int> (0, 0, 19, 19));
        ASSERT_EQ (point->highlightedImage.getBounds(), juce::Rectangle<int> (0, 0, 19, 19));
        // Row 18 is the last of the upper half and row 0 the first of the lower one, so a split
        // that is a row out shows up at one of these probes.
        EXPECT_EQ (kittest::frameAt (point->normalImage, 9, 18), 0);
        EXPECT_EQ (kittest::frameAt (point->highlightedImage, 9, 0), 1);
    }
    // Bytes that cannot be decoded leave both images invalid and the radius at 0, which a caller
    // can test for.
    const char garbage[] = "not a picture";
    const KVPoint broken (garbage, (int) sizeof (garbage));
    EXPECT_FALSE (broken.normalImage.isValid());
    EXPECT_FALSE (broken.highlightedImage.isValid());
    EXPECT_EQ (broken.radius, 0);
}

// Alert boxes need a desktop window: these run under Xvfb (scripts/test.sh
// starts one) and are skipped without a display.

#include "CompositorStandIn.h"
#include "DrawList.h"
#include "KitTestSupport.h"
#include "ScreenPixels.h"

#include "ui/foundation/DesktopTransparency.h"
#include "ui/foundation/KVAlertWindow.h"
#include "ui/foundation/KVAlertWindowComponentWhite.h"
#include "ui/foundation/KVLookAndFeelWhite.h"

#include <gtest/gtest.h>

namespace
{
// Two flags, because a box that answers no and a box that never answers would look alike with one.
// Both start false, so a test for no has to check heard as well.
struct Answer
{
    bool heard = false;
    bool yes = false;
};

// The callback holds a reference, so the Answer must outlive the box. The tests declare it before
// opening the box and close the box before it goes out of scope.
std::function<void (bool)> recordInto (Answer& answer)
{
    return [&answer] (bool yes) {
        answer.heard = true;
        answer.yes = yes;
    };
}

// Compared with painted pixels by exact equality, alpha included, so a panel drawn in a slightly
// different shade fails the margin tests.
const juce::Colour panelColour (0xfff6f6f6);

/** The pixels of the 10-pixel margin round the box's panel. */
std::vector<juce::Colour> marginOf (const juce::Image& picture)
{
    std::vector<juce::Colour> margin;
    // Ten pixels come off every side, and whatever lies outside the rest is margin. An image of
    // 100 by 50 leaves a panel of 80 by 30, so 5000 - 2400 = 2600 pixels are returned.
    const auto panel = picture.getBounds().reduced (10);
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (! panel.contains (x, y))
                margin.push_back (picture.getPixelAt (x, y));
    return margin;
}

// Opens the box, lets the message loop run, then takes whatever component is modal. The cast gives
// nullptr when nothing is modal or when the modal component is of another class, so callers assert
// on the result before using it. A box still open from before could be picked up instead, which is
// why each test closes its own.
KVAlertWindow* openBox (Answer& answer, bool withCancel = true)
{
    KVAlertWindow::showAsync ("Unsaved chords", "Unsaved changes will be lost. Do you want to proceed?", withCancel,
                              nullptr, recordInto (answer));
    kittest::runMessages (20);
    return dynamic_cast<KVAlertWindow*> (juce::Component::getCurrentlyModalComponent());
}
} // namespace

// Every way of closing the box is run against a box of its own. The three dismissals must be heard
// as no, and the two confirmations as yes.
TEST (AlertWindow, OnlyOkOrReturnCountsAsYes)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs a display";

    // The text names the case in failure messages, act closes the box in one particular way, and
    // yes is the answer that must come back.
    struct Case
    {
        const char* what;
        std::function<void (KVAlertWindow&)> act;
        bool yes;
    };
    // triggerClick only posts the click, so the button cases need the message loop to run
    // afterwards. The key cases call the box's handler directly, without depending on keyboard
    // focus.
    const Case cases[] = {
        { "close button", [] (KVAlertWindow& w) { w.closeButton().triggerClick(); }, false },
        { "Cancel", [] (KVAlertWindow& w) { w.cancelButton().triggerClick(); }, false },
        { "Escape", [] (KVAlertWindow& w) { w.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, false },
        { "OK", [] (KVAlertWindow& w) { w.okButton().triggerClick(); }, true },
        { "Return", [] (KVAlertWindow& w) { w.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }, true },
    };
    for (const auto& c : cases)
    {
        // A new Answer for each case, or a yes or a heard flag from the case before could carry
        // over.
        Answer answer;
        auto* box = openBox (answer);
        ASSERT_NE (box, nullptr) << c.what;
        c.act (*box);
        // Delivers the posted click and the closing that follows. The box may be deleted in here,
        // so the pointer is not used again.
        kittest::runMessages (50);
        // Checked apart from the answer: yes starts false, so the dismissal cases would pass
        // without a callback if only the answer were compared.
        EXPECT_TRUE (answer.heard) << c.what;
        EXPECT_EQ (answer.yes, c.yes) << c.what;
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << c.what << " leaves no box behind";
    }
}

// Pins the layout in pixels, first with both buttons and then with OK alone.
TEST (AlertWindow, ButtonsAndMessageSitWhereTheBoxPutsThem)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs a display";

    Answer answer;
    auto* two = openBox (answer);
    ASSERT_NE (two, nullptr);
    EXPECT_EQ (two->getWidth(), 460);
    // The figures fit together: OK ends at 250 + 90 = 340, Cancel starts 10 pixels further at 350
    // and ends at 440, which leaves 20 pixels to the right edge of the 460-pixel box.
    EXPECT_EQ (two->okButton().getBounds(), juce::Rectangle<int> (250, 138, 90, 20));
    EXPECT_EQ (two->cancelButton().getBounds(), juce::Rectangle<int> (350, 138, 90, 20));
    EXPECT_EQ (two->closeButton().getBounds(), juce::Rectangle<int> (419, 23, 26, 26));
    // 21 + 418 = 439, so the area keeps 21 pixels free on either side.
    EXPECT_EQ (two->messageArea(), juce::Rectangle<int> (21, 70, 418, 57));
    // The title band holds only the icon: the question is the message, centred under it.
    const auto drawn = kittest::DrawList::of (*two);
    EXPECT_EQ (drawn.textIn ({ 0.0f, 0.0f, 460.0f, 60.0f }), juce::String());
    const auto message = drawn.textIn ({ 21.0f, 70.0f, 418.0f, 57.0f });
    EXPECT_TRUE (message.startsWith ("Unsaved")) << message;
    const float first = drawn.textXIn ({ 21.0f, 70.0f, 418.0f, 57.0f });
    // Starts from the first glyph and grows to the rightmost position among the drawn glyphs.
    float last = first;
    for (const auto& glyph : drawn.glyphs)
        last = juce::jmax (last, glyph.at.x);
    // A left-aligned message would start near the area's edge at 21, so passing 40 already rules
    // that out.
    EXPECT_GT (first, 40.0f);
    // Compares the free space on the left with that on the right. With a first glyph at 60 and a
    // last one at 395 the gaps are 39 and 44, which differ by 5 and pass. The wide tolerance
    // leaves room for glyph widths, since the right-hand figure is a glyph's position and not its
    // far edge.
    EXPECT_NEAR (first - 21.0f, 439.0f - last, 20.0f) << "centred: " << first << " to " << last;
    // The first box has to be gone before the second opens, because openBox takes whichever box is
    // modal.
    two->okButton().triggerClick();
    kittest::runMessages (50);

    // The same Answer is reused because only the layout is checked from here on, not what is
    // heard.
    auto* one = openBox (answer, false);
    ASSERT_NE (one, nullptr);
    // Without Cancel, OK moves into the slot Cancel had, at x 350. The Cancel button still exists
    // but is hidden.
    EXPECT_EQ (one->okButton().getX(), 350);
    EXPECT_FALSE (one->cancelButton().isVisible());
    one->closeButton().triggerClick();
    kittest::runMessages (50);
}

// A message box asked for through JUCE's own API takes its window from the look and feel of the
// component it is tied to. The carrier is that component, so it has to hold the white look and
// feel without being shown itself.
TEST (AlertWindow, JucesMessageBoxesBecomeOurWhiteBoxThroughTheInvisibleCarrier)
{
    auto& carrier = KVAlertWindowComponentWhite::getDefault();
    // Addresses are compared, not contents: each call must hand back the one shared carrier.
    EXPECT_EQ (&carrier, &KVAlertWindowComponentWhite::getDefault());
    EXPECT_EQ (&carrier.getLookAndFeel(), &KVLookAndFeelWhite::getDefault());
    EXPECT_FALSE (carrier.isShowing());
    // The skip comes after the checks above because those need no display and so run everywhere.
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "the box itself needs a display";

    Answer answer;
    // JUCE's modal manager takes over the callback object made here and deletes it once the box
    // has closed.
    juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Unsaved chords",
                                        "Unsaved changes will be lost. Do you want to proceed?", "OK", "Cancel",
                                        &carrier, juce::ModalCallbackFunction::create ([&answer] (int result) {
                                            // JUCE reports 0 for a cancelled box and a non-zero
                                            // result for OK.
                                            answer.heard = true;
                                            answer.yes = result != 0;
                                        }));
    kittest::runMessages (20);
    // The cast is the point of the test: a plain juce::AlertWindow would give nullptr here.
    auto* box = dynamic_cast<KVAlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (box, nullptr);
    box->closeButton().triggerClick();
    kittest::runMessages (50);
    EXPECT_TRUE (answer.heard);
    EXPECT_FALSE (answer.yes) << "closing the box never proceeds";
}

// The prompt reports a name only when it is confirmed; a dismissal must not call back at all,
// unlike the yes-or-no box, which answers false.
TEST (AlertWindow, ThePromptAsksForATextUnderAOneLineMessageAndAnswersOnlyOk)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs a display";
    struct Case
    {
        const char* what;
        std::function<void (KVAlertWindow&)> act;
        bool answered;
    };
    // Return and Escape go to the text field here, not to the box, because the field is where keys
    // land while a name is being typed. They still have to confirm or dismiss the whole box.
    const Case cases[] = {
        { "OK", [] (KVAlertWindow& w) { w.okButton().triggerClick(); }, true },
        { "Return in the field", [] (KVAlertWindow& w) { w.textField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); }, true },
        { "Cancel", [] (KVAlertWindow& w) { w.cancelButton().triggerClick(); }, false },
        { "close button", [] (KVAlertWindow& w) { w.closeButton().triggerClick(); }, false },
        { "Escape in the field", [] (KVAlertWindow& w) { w.textField().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); }, false },
    };
    for (const auto& c : cases)
    {
        // A list and not a single string, so that a callback run twice shows as two entries and no
        // callback as none.
        juce::StringArray heard;
        KVAlertWindow::promptAsync ("Rename", "The preset's new name:", "Clean", nullptr,
                                    [&heard] (const juce::String& name) { heard.add (name); });
        kittest::runMessages (20);
        auto* box = dynamic_cast<KVAlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (box, nullptr) << c.what;
        ASSERT_TRUE (box->hasTextField());
        EXPECT_EQ (box->textField().getText(), "Clean") << "the current name to start from";
        EXPECT_FALSE (box->showsIcon());
        EXPECT_TRUE (box->cancelButton().isVisible());
        // getBottom is the first row below the area, so the field may touch the message but not
        // overlap it. For an area ending at 127, a field at 127 passes and one at 126 fails.
        EXPECT_GT (box->textField().getY(), box->messageArea().getBottom() - 1) << "the field under the message";
        EXPECT_LT (box->textField().getBottom(), box->okButton().getY()) << "and above the buttons";
        // The text is changed before the box is answered, so that hearing Crunch proves the field
        // was read at that moment and the starting name was not simply handed back.
        box->textField().setText ("Crunch", false);
        c.act (*box);
        kittest::runMessages (50);
        // Exactly one entry when confirmed, an empty list when dismissed.
        EXPECT_EQ (heard, c.answered ? juce::StringArray ("Crunch") : juce::StringArray()) << c.what;
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << c.what << " leaves no box behind";
    }
}


TEST (AlertWindow, ThePromptsFieldIsDrawnAsABoxOnThePanel)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs a display";
    // No callback is given: only the picture matters, and the box is cancelled once it is painted.
    KVAlertWindow::promptAsync (TRANS ("Rename"), TRANS ("RenamePrompt"), "Clean", nullptr, nullptr);
    kittest::runMessages (20);
    auto* box = dynamic_cast<KVAlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (box, nullptr);
    // The field's bounds and the picture are both taken before the cancel click, since the box
    // cannot be used once it has closed.
    const auto field = box->textField().getBounds();
    const auto picture = kittest::paint (*box);
    box->cancelButton().triggerClick();
    kittest::runMessages (50);

    // Four pixels above the field, clear of its rim, is a sample of the bare panel.
    const auto panel = picture.getPixelAt (field.getCentreX(), field.getY() - 4);
    // Inside, past the name's end: the field's own fill, not the panel showing through.
    const auto inside = picture.getPixelAt (field.getRight() - 5, field.getCentreY());
    EXPECT_EQ (inside, juce::Colours::white) << "panel " << panel.toString();
    EXPECT_NE (inside, panel);
    // A rim round all four sides, of one colour that stands apart from both.
    const juce::Point<int> rim[] = { { field.getCentreX(), field.getY() }, { field.getCentreX(), field.getBottom() - 1 },
                                     { field.getX(), field.getCentreY() }, { field.getRight() - 1, field.getCentreY() } };
    // The top point sets the reference colour and the other three sides are compared with it. The
    // far sides are sampled at bottom - 1 and right - 1, the last row and column that belong to
    // the field.
    const auto edge = picture.getPixelAt (rim[0].x, rim[0].y);
    for (const auto& p : rim)
        EXPECT_EQ (picture.getPixelAt (p.x, p.y), edge) << p.toString();
    EXPECT_EQ (edge.getAlpha(), 255);
    // Adds up the differences of the three channels, from 0 to 765. Panel grey 246 against a grey
    // of 192 gives 3 * 54 = 162, above the limit of 90, which asks for an average of more than 30
    // per channel.
    auto distance = [] (juce::Colour a, juce::Colour b) {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
    };
    EXPECT_GT (distance (edge, panel), 90) << edge.toString() << " on " << panel.toString();
    EXPECT_NE (edge, inside);
}

TEST (AlertWindow, TheShadowsMarginIsSeeThroughOnlyWhereTheDesktopShowsTransparentWindows)
{
    // Painted off the screen, the desktop's answer given through the box's own
    // check. JUCE's alert window lays itself out on a monitor: it needs a display.
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs a display";
    KVAlertWindow box ("Rename", "The preset's new name:", true);
    bool transparency = true;
    // The check reads the variable by reference, so changing it between two showings changes what
    // the box is told.
    box.setTransparencyCheck ([&transparency] { return transparency; });
    // Asked at each showing: a compositor can come and go between two boxes.
    for (const bool available : { true, false, true })
    {
        transparency = available;
        // The box is hidden again after each picture, so every pass of the loop is a new showing
        // and asks anew.
        box.setVisible (true);
        const auto picture = kittest::paint (box);
        box.setVisible (false);
        SCOPED_TRACE (available ? "with transparency" : "without transparency");
        int seeThrough = 0, panelColoured = 0, shadowed = 0;
        const auto margin = marginOf (picture);
        for (const auto& pixel : margin)
        {
            seeThrough += pixel.getAlpha() < 255 ? 1 : 0;
            panelColoured += pixel == panelColour ? 1 : 0;
            // Fully clear pixels also have brightness 0 and must not count as shadow, hence the
            // alpha test. The limit of 0.05 lets a channel reach 12 out of 255.
            shadowed += pixel.getAlpha() > 0 && pixel.getBrightness() < 0.05f ? 1 : 0;
        }
        if (available)
        {
            // Every margin pixel must be less than opaque, even right beside the panel where the
            // shadow is strongest.
            EXPECT_EQ (seeThrough, (int) margin.size()) << "the desktop shows through the whole margin";
            EXPECT_EQ (picture.getPixelAt (0, 0).getAlpha(), 0) << "clear at the corner";
            EXPECT_GT (shadowed, (int) margin.size() / 2) << "a black shadow fading out from the panel";
        }
        else
        {
            EXPECT_EQ (panelColoured, (int) margin.size()) << "the margin as the panel, where it would show black";
        }
        // A point halfway across the box and left of its buttons, so that neither shadow nor
        // button is sampled.
        EXPECT_EQ (picture.getPixelAt (230, 140), panelColour) << "the panel itself either way";
    }
}

TEST (PointerAlertWindow, WithoutACompositorTheMarginShowsThePanelsColourOnTheScreen)
{
    // Reads the screen: it needs the box uncovered, so it runs alone.
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs a display";
    if (DesktopTransparency::isAvailable())
        GTEST_SKIP() << "a compositing manager runs on this display: the margin is see-through";
    KVAlertWindow::promptAsync (TRANS ("Rename"), TRANS ("RenamePrompt"), "Clean", nullptr, nullptr);
    kittest::runMessages (20);
    auto* box = dynamic_cast<KVAlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (box, nullptr);

    // Until the screen shows the box painted (the panel and the field), for as long as a loaded machine may need.
    // What the check needs of the box is read now: the cancel click below closes and deletes it.
    const auto field = box->textField().getBounds();
    // Copied out of the box, like the field's bounds, because shown is called once more after the
    // box has closed.
    const int boxHeight = box->getHeight();
    juce::Image screen;
    // Looks only at the last screen picture and the saved figures, not at the box. Before the
    // first capture the image is invalid, so the answer is false and the loop below runs at least
    // once.
    auto shown = [&] {
        return screen.isValid() && screen.getPixelAt (20, boxHeight - 20) == panelColour
               && screen.getPixelAt (field.getRight() - 5, field.getCentreY()) == juce::Colours::white;
    };
    // Waits up to 30 seconds but stops as soon as the box is seen. The step part of the loop is
    // empty because the body takes the new picture.
    for (const auto giveUp = juce::Time::getMillisecondCounter() + 30000;
         ! shown() && juce::Time::getMillisecondCounter() < giveUp;)
    {
        kittest::runMessages (50);
        // Pending repaints are flushed before the screen is read, or the picture could show the
        // window before it was drawn.
        if (auto* peer = box->getPeer())
            peer->performAnyPendingRepaintsNow();
        screen = ScreenPixels::of (*box);
    }
    // Closed before the assertion below, which would otherwise leave a modal box open for later
    // tests when it fails.
    box->cancelButton().triggerClick();
    kittest::runMessages (50);
    ASSERT_TRUE (shown()) << "the box never showed on the screen";

    // The second count alone would catch a wrong margin; the count of black pixels tells in a
    // failure whether an unblended shadow was the cause.
    int black = 0, panelColoured = 0;
    const auto margin = marginOf (screen);
    for (const auto& pixel : margin)
    {
        black += pixel.getBrightness() < 0.05f ? 1 : 0;
        panelColoured += pixel == panelColour ? 1 : 0;
    }
    EXPECT_EQ (black, 0);
    EXPECT_EQ (panelColoured, (int) margin.size()) << "of " << margin.size() << " pixels round the panel";
}

TEST (PointerAlertWindow, ABoxAsksForACompositorEachTimeItShows)
{
    // Claims the display's compositor selection: no other window may be asking meanwhile.
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs a display";
    if (DesktopTransparency::isAvailable())
        GTEST_SKIP() << "a compositing manager runs on this display";
    // Opens a prompt, counts the margin pixels that are not opaque and closes it again, so every
    // call makes a new box that has to ask for itself. A lambda returning a value cannot use
    // ASSERT, so a box that failed to open gives -1, which matches neither 0 nor the full margin.
    auto marginSeenThrough = [] {
        KVAlertWindow::promptAsync (TRANS ("Rename"), TRANS ("RenamePrompt"), "Clean", nullptr, nullptr);
        kittest::runMessages (20);
        auto* box = dynamic_cast<KVAlertWindow*> (juce::Component::getCurrentlyModalComponent());
        if (box == nullptr)
            return -1;
        int seeThrough = 0;
        for (const auto& pixel : marginOf (kittest::paint (*box)))
            seeThrough += pixel.getAlpha() < 255 ? 1 : 0;
        box->cancelButton().triggerClick();
        kittest::runMessages (50);
        return seeThrough;
    };
    // The size of the margin, counted on a blank image as large as a box; what the image contains
    // does not matter.
    const int all = (int) marginOf (juce::Image (juce::Image::ARGB, KVAlertWindow::boxWidth, KVAlertWindow::boxHeight, true)).size();
    EXPECT_EQ (marginSeenThrough(), 0) << "no compositor: the margin as the panel";
    {
        CompositorStandIn compositor;
        // Without the selection the checks below would say nothing about the box, so the test
        // stops here.
        ASSERT_TRUE (compositor.claimed());
        EXPECT_TRUE (DesktopTransparency::isAvailable());
        EXPECT_EQ (marginSeenThrough(), all) << "a compositor started: the shadow on a see-through margin";
    }
    EXPECT_FALSE (DesktopTransparency::isAvailable());
    EXPECT_EQ (marginSeenThrough(), 0) << "the compositor gone again";
}

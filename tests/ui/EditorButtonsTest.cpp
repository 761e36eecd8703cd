// Buttons that reach the engine or the owner in their own ways: the note
// button, radio groups, the value menu, the press-triggered toggle, and the
// white windows' close button.

#include "KitTestSupport.h"
#include "support/ProcessorFixture.h"

#include "generators/KVClock.h"
#include "ui/foundation/FXRadioButton.h"
#include "ui/foundation/KVDStateButton.h"
#include "ui/foundation/KVDualStateButton.h"
#include "ui/foundation/KVPictures.h"
#include "ui/foundation/KVExportClickButton.h"
#include "ui/foundation/KVPopUpClickButtonV1.h"
#include "ui/foundation/KVMIDIClickButton.h"
#include "ui/foundation/KVParameterWriter.h"
#include "ui/foundation/KVPopUpIndexButton.h"
#include "ui/foundation/KVRadioButton.h"
#include "ui/foundation/KVTransparentComponent.h"
#include "ui/foundation/KVWindowWhite.h"

#include <gtest/gtest.h>

namespace
{
// Stands in for the owner a button reports to, so tests can tell one click from none or two.
struct ClickCounter : juce::Button::Listener
{
    void buttonClicked (juce::Button*) override { ++clicks; }
    int clicks = 0;
};
} // namespace

TEST (EditorButtons, ANoteButtonPlaysOneNoteOnAndOffAndNothingWhenDisabled)
{
    ProcessorFixture fixture;
    fixture.prepare (44100.0, 256);
    // The recorder lists the MIDI calls that reach the engine. They are read after a block has
    // been processed.
    auto& recorder = fixture.record();
    KVMIDIClickButton button (nullptr, kittest::strip (20, 10, 2), fixture.processor->getPluginController(), 52);
    button.setSize (20, 10);

    // Press and release both happen before the one block of 256 samples, so the two events must
    // arrive together and in order.
    button.mouseDown (kittest::press (button));
    // Released outside the button: the note still ends.
    button.mouseUp (kittest::mouse (button, { 300.0f, 300.0f }, {}, { 5.0f, 5.0f }, true));
    fixture.process (256);
    ASSERT_EQ (recorder.midiCalls.size(), 2u);
    const auto& on = recorder.midiCalls[0].event;
    const auto& off = recorder.midiCalls[1].event;
    // 0x90 is note-on and 0x80 note-off, both on the first MIDI channel. The note 52 is the number
    // given to the button's constructor, and 80 is the velocity.
    EXPECT_EQ (on.status, 0x90);
    EXPECT_EQ (on.data1, 52);
    EXPECT_EQ (on.data2, 80);
    EXPECT_EQ (on.samplePosition, -1);
    EXPECT_EQ (off.status, 0x80);
    EXPECT_EQ (off.data1, 52);

    // Emptied so that the final check sees only what the disabled button sends.
    recorder.midiCalls.clear();
    button.setEnabled (false);
    button.mouseDown (kittest::press (button));
    button.mouseUp (kittest::press (button, {}));
    fixture.process (256);
    EXPECT_TRUE (recorder.midiCalls.empty());
}

TEST (EditorButtons, RadioButtonsShowOneValueAndNoneForValuesOutsideTheGroup)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    KVParameterWriter writer (*fixture.processor, list);
    constexpr int quantize = 32;   // whole numbers 0..6
    // Declared before the buttons, which are given a reference to it, so the buttons are destroyed
    // first.
    KVRadioButtonManager group;
    std::vector<std::unique_ptr<KVRadioButton>> buttons;
    for (int i = 0; i < 7; ++i)
        buttons.push_back (std::make_unique<KVRadioButton> (&writer, juce::Image(), &list, quantize, group, i));
    // Gives the index of the lit button, -1 when none is lit and -2 when several are. With buttons
    // 1 and 4 lit, on goes from -1 to 1 and then to -2, so no doubled light can pass for a valid
    // index.
    auto onIndex = [&] {
        int on = -1;
        for (auto& b : buttons)
            if (b->getToggleState())
                on = on == -1 ? b->index : -2;
        return on;
    };
    // The buttons must show the parameter's value as soon as they are built, before any refresh.
    EXPECT_EQ (onIndex(), (int) list.getParameter (quantize));

    // triggerClick only posts the click, so messages have to run before the parameter changes.
    buttons[4]->triggerClick();
    kittest::runMessages (20);
    EXPECT_FLOAT_EQ (list.getParameter (quantize), 4.0f);
    list.refreshFlaggedWidgets();   // the group's other buttons follow at the refresh
    EXPECT_EQ (onIndex(), 4);

    // The value now changes without a click on the group. After the refresh button 1 must be lit
    // and button 4 dark, or onIndex would give -2.
    fixture.processor->setParameterFromGUI (quantize, 1.0f, nullptr);
    list.refreshFlaggedWidgets();
    EXPECT_EQ (onIndex(), 1);
    // Values just below and well above the range 0 to 6 must put out the lit button without
    // lighting another.
    group.showValue (-1.0f, 0.0f);
    EXPECT_EQ (onIndex(), -1);
    group.showValue (9.0f, 0.0f);
    EXPECT_EQ (onIndex(), -1);
}

TEST (EditorButtons, ValueMenusOfferTheRangeOrYesAndNo)
{
    ClickCounter owner;
    KVPopUpIndexButton yesNo (&owner, {}, nullptr, 0, KVPopUpIndexButton::boolNames_);
    // The menu is kept in a variable because the iterator refers to it while it runs.
    const auto menu = yesNo.makeMenu();
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (it.getItem().text);
    EXPECT_EQ (texts, (juce::StringArray { "No", "Yes" }));

    yesNo.state = 0;
    // A menu dismissed without a choice returns 0. The state must stay, and the owner must not
    // hear a click.
    yesNo.menuResult (0);
    EXPECT_FALSE (yesNo.choiceMade);
    EXPECT_EQ (yesNo.state, 0);
    EXPECT_EQ (owner.clicks, 0);
    // Item numbers start at 1 and states at 0, so item 2, \"Yes\", becomes state 1.
    yesNo.menuResult (2);
    EXPECT_TRUE (yesNo.choiceMade);
    EXPECT_EQ (yesNo.state, 1);
    EXPECT_EQ (owner.clicks, 1);

    // One name is given but three items are expected: the name, spelled out as \"power\", then
    // plain numbers for the positions without one. The section header is left out of the
    // comparison.
    KVPopUpIndexButton numbered (&owner, kittest::strip (10, 10, 3), nullptr, 0, { "pow" }, "Mode");
    numbered.setSize (10, 10);
    juce::StringArray items;
    const auto numberedMenu = numbered.makeMenu();
    for (juce::PopupMenu::MenuItemIterator it (numberedMenu); it.next();)
        if (! it.getItem().isSectionHeader)
            items.add (it.getItem().text);
    EXPECT_EQ (items, (juce::StringArray { "power", "2", "3" }));
}

TEST (EditorButtons, PressButtonsActOnThePressAndPassThroughAreasForwardToTheirParent)
{
    // A push button heard once on the press, wherever the mouse is let go; it never stays down.
    ClickCounter owner;
    KVDStateButton push (&owner, kittest::strip (26, 26, 2));
    EXPECT_EQ (push.getWidth(), 26) << "sized to one frame";
    EXPECT_TRUE (push.hoverImage.isValid()) << "a 26-pixel strip gets the hover square";
    // The second round shows that the release really reset the button, as a button stuck down
    // would not give a fresh click or frame.
    for (int press = 1; press <= 2; ++press)
    {
        push.mouseDown (kittest::press (push));
        EXPECT_EQ (owner.clicks, press);
        EXPECT_EQ (kittest::frameAt (kittest::paint (push), 13, 13), 1) << "the lower frame while pressed";
        push.mouseUp (kittest::mouse (push, { 300.0f, 300.0f }, {}, { 5.0f, 5.0f }, true));
        EXPECT_EQ (owner.clicks, press) << "the release sends no second click";
        EXPECT_EQ (kittest::frameAt (kittest::paint (push), 13, 13), 0) << "back up after the release, press " << press;
        EXPECT_FALSE (push.getToggleState());
    }
    KVDStateButton wide (nullptr, kittest::strip (40, 26, 2));
    EXPECT_FALSE (wide.hoverImage.isValid());

    // Notes where the drag arrives, in the parent's own coordinates.
    struct Parent : juce::Component
    {
        void mouseDrag (const juce::MouseEvent& e) override { last = e.position; }
        juce::Point<float> last;
    } parent;
    KVTransparentComponent area;
    parent.addAndMakeVisible (area);
    area.setBounds (40, 30, 20, 20);
    // The area sits at (40, 30) in its parent, so its local point (5, 6) must arrive as (45, 36).
    area.mouseDrag (kittest::mouse (area, { 5.0f, 6.0f }, juce::ModifierKeys::leftButtonModifier, { 1.0f, 1.0f }, true));
    EXPECT_EQ (parent.last, juce::Point<float> (45.0f, 36.0f));

    KVTransparentComponent orphan;
    orphan.mouseDown (kittest::press (orphan));   // dropped without a parent
}

TEST (EditorButtons, ATabTellsItsOwnerAndShowsOnlyWhatTheOwnerSets)
{
    ClickCounter owner;
    FXRadioButton tab (&owner, kittest::strip (36, 35, 2));
    tab.setSize (36, 35);
    EXPECT_EQ (kittest::frameAt (kittest::paint (tab), 18, 17), 0);
    // The owner hears the click, but the tab stays dark. Lighting it is left to the owner, which
    // the test does next with setToggleState.
    tab.triggerClick();
    kittest::runMessages (20);
    EXPECT_EQ (owner.clicks, 1);
    EXPECT_FALSE (tab.getToggleState()) << "a click does not light the tab";
    EXPECT_EQ (kittest::frameAt (kittest::paint (tab), 18, 17), 0);
    tab.setToggleState (true, juce::dontSendNotification);
    // With the toggle on, each mouse state must still show frame 1, so the look depends on the
    // toggle alone.
    for (auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
    {
        tab.setState (state);
        EXPECT_EQ (kittest::frameAt (kittest::paint (tab), 18, 17), 1) << "no hover or press look, state " << (int) state;
    }
    tab.setEnabled (false);
    EXPECT_EQ (kittest::frameAt (kittest::paint (tab), 18, 17), 1) << "no disabled look";
}

TEST (EditorButtons, AWhiteWindowsCloseButtonHidesItAndAnswersNo)
{
    KVWindowWhite window ("presetWindow", false);
    // Starts at -1 so that an answer of 0 can be told from a callback that never ran.
    int answer = -1;
    window.setVisible (true);
    // The last argument keeps JUCE from deleting the window when it is dismissed, as it lives on
    // the stack. The callback arrives as a message, so messages run before the answer is read.
    window.enterModalState (false, juce::ModalCallbackFunction::create ([&] (int r) { answer = r; }), false);
    window.closeButtonPressed();
    kittest::runMessages (20);
    EXPECT_EQ (answer, 0);
    EXPECT_FALSE (window.isVisible());

    // Without a modal state there is no answer to deliver, and the window must be hidden as soon
    // as the call returns.
    window.setVisible (true);
    window.closeButtonPressed();
    EXPECT_FALSE (window.isVisible()) << "not modal: only hidden";

    // Beside the close button the window offers its maximise button, with the light-blue square under the mouse.
    window.setSize (500, 400);
    auto* maximise = dynamic_cast<KVDualStateButton*> (window.getMaximiseButton());
    ASSERT_NE (maximise, nullptr);
    EXPECT_TRUE (maximise->isVisible());
    // In a window 500 wide the maximise button spans x 422 to 448 and the close button 459 to 485,
    // which leaves 11 pixels between them and 15 to the right edge.
    EXPECT_EQ (maximise->getBounds(), juce::Rectangle<int> (422, 22, 26, 26));
    ASSERT_NE (window.getCloseButton(), nullptr);
    EXPECT_EQ (window.getCloseButton()->getBounds(), juce::Rectangle<int> (459, 22, 26, 26));
    // The content covers the whole window: the buttons stay in front of it and take the clicks.
    juce::Component content;
    content.setSize (500, 400);
    // The window does not own the content, which is a local variable and is taken out again below
    // before it goes out of scope.
    window.setContentNonOwned (&content, false);
    window.setVisible (true);
    // Both points are button centres: 422 + 13 = 435 and 459 + 13 = 472 across, 22 + 13 = 35 down.
    // Were the content in front, it would be returned instead.
    EXPECT_EQ (window.getComponentAt (435, 35), maximise);
    EXPECT_EQ (window.getComponentAt (472, 35), window.getCloseButton());
    window.clearContentComponent();
    maximise->setState (juce::Button::buttonOver);
    const auto hovered = kittest::paint (*maximise);
    EXPECT_EQ (hovered.getPixelAt (0, 0), KVPictures::get ("hoverFrame26").getPixelAt (0, 0)) << "hover square beneath";
}

// Off the desktop a window is never the active one: as a white window is once
// the user went back to the editor, or before the window manager gave it the focus.
TEST (EditorButtons, AWhiteWindowsCloseButtonClosesItWhileAnotherWindowHasTheFocus)
{
    KVWindowWhite window ("presetWindow", false);
    window.setSize (500, 400);
    window.setVisible (true);
    // The test is only meaningful for an inactive window, so it stops here if this one is active.
    ASSERT_FALSE (window.isActiveWindow());
    auto* close = window.getCloseButton();
    ASSERT_NE (close, nullptr);

    // Counts fully opaque pixels. A cross drawn at reduced opacity would have none with alpha 255.
    int opaque = 0;
    const auto cross = kittest::paint (*close);
    for (int y = 0; y < cross.getHeight(); ++y)
        for (int x = 0; x < cross.getWidth(); ++x)
            opaque += cross.getPixelAt (x, y).getAlpha() == 255 ? 1 : 0;
    EXPECT_GT (opaque, 0) << "the cross is drawn as a working button, not faded";

    // Goes through the button itself rather than closeButtonPressed, so a button that ignored
    // clicks in an inactive window would fail here.
    close->triggerClick();
    kittest::runMessages (20);
    EXPECT_FALSE (window.isVisible()) << "the first click closes it";
}

TEST (EditorButtons, AnExportButtonWritesOnceAPressAndDragsOnlyAWrittenFile)
{
    // Counts how often a file is asked for and hands back a fixed path without writing anything.
    struct Exporter : KVFileExporter
    {
        juce::String generateFile() override { ++calls; return path; }
        juce::String path = "/tmp/riff.mid";
        int calls = 0;
    } exporter;
    KVExportClickButton button (&exporter, kittest::strip (20, 10, 2), "Drag");
    button.setSize (20, 10);
    juce::StringArray dragged;
    // Replaces the real drag with a note of the path, so no drag and drop starts during the test.
    button.startDrag = [&] (const juce::String& path) { dragged.add (path); };
    // Every drag event belongs to a press at (5, 5), so x values of 10, 20 and 30 are 5, 15 and 25
    // pixels away from it.
    auto drag = [&] (float x) { button.mouseDrag (kittest::mouse (button, { x, 5.0f }, juce::ModifierKeys::leftButtonModifier, { 5.0f, 5.0f }, true)); };

    drag (10.0f);
    drag (20.0f);
    drag (30.0f);
    // The release ends the press. The three drags before it must have asked for one file and
    // started one drag, and the next drag counts as a new press.
    button.mouseUp (kittest::press (button, {}));
    EXPECT_EQ (exporter.calls, 1);
    EXPECT_EQ (dragged, juce::StringArray { "/tmp/riff.mid" });

    // The exporter is asked again, which makes two calls, but an empty path must not start a drag,
    // so the list stays at one entry.
    exporter.path = {};   // nothing to export
    drag (10.0f);
    button.mouseUp (kittest::press (button, {}));
    EXPECT_EQ (exporter.calls, 2);
    EXPECT_EQ (dragged.size(), 1);
}

TEST (EditorButtons, MenuButtonsReportTheChosenItemOrZero)
{
    ClickCounter owner;
    KVPopUpClickButtonV1 numbered (&owner, {}, {}, 8);
    // -1 means that no menu has been answered yet, which keeps it apart from 0 for a dismissed
    // one.
    EXPECT_EQ (numbered.chosenItem, -1);
    EXPECT_EQ (numbered.makeMenu().getNumItems(), 8);
    numbered.menuResult (8);
    EXPECT_EQ (numbered.chosenItem, 8);
    // Unlike the value menu above, this button also reports a dismissal: chosenItem becomes 0 and
    // the owner hears a second click.
    numbered.menuResult (0);
    EXPECT_EQ (numbered.chosenItem, 0);
    EXPECT_EQ (owner.clicks, 2);

    juce::PopupMenu custom;
    custom.addItem (42, "Own item");
    KVPopUpClickButtonV1 own (&owner, {}, { "ignored" }, -1);
    // A custom menu takes the place of the names given to the constructor, and its item keeps its
    // own number, 42.
    own.customMenu = &custom;
    const auto menu = own.makeMenu();
    juce::PopupMenu::MenuItemIterator it (menu);
    ASSERT_TRUE (it.next());
    EXPECT_EQ (it.getItem().itemID, 42);
}

// Widgets bound to the plug-in's own parameters: values both ways, gestures
// for the host, the modifier keys, linked knobs and the read-out label.

#include "KitTestSupport.h"
#include "support/ProcessorFixture.h"

#include "params/KVParam.h"
#include "params/ParamControls.h"
#include "ui/foundation/FXComboBox.h"
#include "ui/foundation/FXSlider.h"
#include "ui/foundation/FXStateButton.h"
#include "ui/foundation/KVKnob.h"
#include "ui/foundation/KVParameterWriter.h"
#include "ui/foundation/KVSliderAndKnobLabel.h"
#include "ui/foundation/KVStateButton.h"
#include "ui/foundation/KVTextSlider.h"
#include "ui/foundation/KVTuner.h"

#include <gtest/gtest.h>

namespace
{
// These are indices into the plug-in's parameter list. Each is picked for the traits noted beside
// it, and the tests use those ranges and defaults as plain numbers, so a change to one of these
// parameters has to be followed here.
constexpr int masterVolume = 2;      // float 0..2, host-visible, resettable (default 0.9)
constexpr int doublingToggle = 9;    // on/off, default off
constexpr int touchNoiseGain = 7;    // float, not host-visible: no controller window
constexpr int eqFrequencyParam = 83;      // log 20..20000
constexpr int chordIndex = 404;      // whole numbers, no reset

// Begins and ends are counted apart, so that a gesture left open or closed twice shows as two
// unequal numbers.
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
    int begins = 0, ends = 0;
};

// Counts deliveries, not changes: a ChangeBroadcaster posts its message, and several changes
// before the message loop runs arrive as one call.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Each test gets a processor of its own, so values do not leak from one test to the next. The
// members depend on their order: list refers into the fixture's processor and writer uses both, so
// they are built after the fixture and destroyed before it.
struct Binding : ::testing::Test
{
    ProcessorFixture fixture;
    KNGParameterList& list = fixture.processor->getParameterList();
    KVParameterWriter writer { *fixture.processor, list };
};
} // namespace

// Follows one value from widget to parameter to the second widget. A change only flags the other
// widgets, and the next refresh moves them.
TEST_F (Binding, AUserChangeReachesTheParameterAndTheOtherWidgetAtTheNextRefresh)
{
    KVKnob a (&writer, kittest::strip (10, 10, 31), &list, masterVolume, 0.01);
    KVKnob b (&writer, kittest::strip (10, 10, 31), &list, masterVolume, 0.01);
    ChangeCounter heardB;
    b.addChangeListener (&heardB);
    // Each knob entered itself in the parameter's list of controls when it was constructed.
    EXPECT_EQ (list.getParam (masterVolume)->paramControls->size(), 2);
    EXPECT_EQ (a.getTooltip(), "Master Volume");

    // Sent synchronously, so the writer has already run when the next line reads the parameter.
    a.setValue (1.5, juce::sendNotificationSync);   // what a drag does
    EXPECT_FLOAT_EQ (list.getParameter (masterVolume), 1.5f);
    EXPECT_FALSE (a.updateNeeded) << "the source already shows the value";
    EXPECT_TRUE (b.updateNeeded);
    // Brings each flagged widget to the parameter's value and clears its flag, as the two checks
    // below show.
    list.refreshFlaggedWidgets();
    EXPECT_DOUBLE_EQ (b.getValue(), 1.5);
    EXPECT_FALSE (b.updateNeeded);
    // The change message is posted, so the count stays at 0 until the message loop has run.
    kittest::runMessages (20);
    EXPECT_EQ (heardB.count, 1);

    // A host or audio-side change moves both.
    fixture.processor->setParameterFromGUI (masterVolume, 0.25f, nullptr);
    // This change came from neither knob, so this time both are moved by the refresh.
    list.refreshFlaggedWidgets();
    EXPECT_DOUBLE_EQ (a.getValue(), 0.25);
    EXPECT_DOUBLE_EQ (b.getValue(), 0.25);

    {
        // The block ends the button's life before the last check, which looks for it in the
        // parameter's list.
        KVStateButton toggle (&writer, kittest::strip (10, 10, 2), &list, doublingToggle);
        toggle.triggerClick();
        // triggerClick posts the click, so the parameter changes only once messages are run.
        kittest::runMessages (20);
        EXPECT_FLOAT_EQ (list.getParameter (doublingToggle), 1.0f);
        EXPECT_EQ (list.getParam (doublingToggle)->paramControls->size(), 1);
    }
    EXPECT_EQ (list.getParam (doublingToggle)->paramControls->size(), 0) << "a destroyed widget unregisters";
}

// A host records automation between a begin and an end, so a whole drag has to give exactly one of
// each, however many mouse events it is made of.
TEST_F (Binding, DragsAndTypedEntriesAreFramedAsOneGestureForTheHost)
{
    auto* host = list.getParam (masterVolume)->hostParameter;
    ASSERT_NE (host, nullptr);
    GestureCounter gestures;
    host->addListener (&gestures);

    FXSlider fader (&writer, kittest::strip (13, 37, 1), &list, masterVolume, 0.0);
    fader.setSize (13, 201);
    // Starting from 0 puts the thumb at the bottom of the fader.
    fixture.processor->setParameterFromGUI (masterVolume, 0.0f, nullptr);
    list.refreshFlaggedWidgets();
    // The travel is the fader's height less the thumb's: 201 - 37 = 164. Value 0 puts the thumb's
    // top at 164, and the maximum puts it at 0.
    EXPECT_EQ (fader.travel(), 164);
    EXPECT_EQ (fader.thumbTop(), 164);

    // A press on the track does not grab; it still ends a gesture nobody began.
    fader.mouseDown (kittest::press (fader, juce::ModifierKeys::leftButtonModifier, { 6.0f, 20.0f }));
    // The press was at y 20, above the thumb, which covers rows 164 to 200. The drag must
    // therefore leave the value where it was.
    fader.mouseDrag (kittest::mouse (fader, { 6.0f, 0.0f }, juce::ModifierKeys::leftButtonModifier, { 6.0f, 20.0f }, true));
    fader.mouseUp (kittest::mouse (fader, { 6.0f, 0.0f }, {}, { 6.0f, 20.0f }, true));
    EXPECT_FLOAT_EQ (list.getParameter (masterVolume), 0.0f);
    EXPECT_EQ (gestures.begins, 0);

    // Grabbing the thumb and dragging 164 pixels up reaches the top.
    const juce::Point<float> thumb (6.0f, 170.0f);
    // Row 170 lies on the thumb, so this press grabs it.
    fader.mouseDown (kittest::press (fader, juce::ModifierKeys::leftButtonModifier, thumb));
    fader.mouseDrag (kittest::mouse (fader, thumb.translated (0.0f, -164.0f), juce::ModifierKeys::leftButtonModifier, thumb, true));
    // Goes on far past the top: the value must stay at 2.0, and the extra movement must not open a
    // second gesture.
    fader.mouseDrag (kittest::mouse (fader, thumb.translated (0.0f, -300.0f), juce::ModifierKeys::leftButtonModifier, thumb, true));
    fader.mouseUp (kittest::mouse (fader, thumb.translated (0.0f, -300.0f), {}, thumb, true));
    EXPECT_FLOAT_EQ (list.getParameter (masterVolume), 2.0f);
    EXPECT_EQ (gestures.begins, 1);
    // One end in all, so the earlier press on the track added none to the host's count.
    EXPECT_EQ (gestures.ends, 1);

    KVTextSlider field (&writer, {}, &list, masterVolume, 0.01);
    field.setSize (60, 26);
    const juce::Point<float> at (30.0f, 13.0f);
    field.mouseDown (kittest::press (field, juce::ModifierKeys::leftButtonModifier, at));
    // The offsets are negated, so the pointer moves down by 10, 20 and 50 pixels. A drag of 100
    // pixels covers the range of 2.0, so 50 take 1.0 off the 2.0 the fader left behind.
    for (float dy : { -10.0f, -20.0f, -50.0f })
        field.mouseDrag (kittest::mouse (field, at.translated (0.0f, -dy), juce::ModifierKeys::leftButtonModifier, at, true));
    field.mouseUp (kittest::mouse (field, at.translated (0.0f, 50.0f), {}, at, true));
    EXPECT_NEAR (list.getParameter (masterVolume), 1.0f, 1e-5f) << "50 pixels down is half the range";
    // Three drag events still count as one gesture; the totals go from 1 to 2.
    EXPECT_EQ (gestures.begins, 2);
    EXPECT_EQ (gestures.ends, 2);

    // The host parameter outlives this local counter, which must be taken off before it goes out
    // of scope.
    host->removeListener (&gestures);
}

// The same mouse press does different things depending on what the parameter allows: open the
// controller window, reset the value, or nothing.
TEST_F (Binding, ModifierKeysResetOrOpenTheControllerWindowAsTheParameterAllows)
{
    // Away from the default of 0.9, so that both a reset and an untouched value can be told from
    // the starting point.
    fixture.processor->setParameterFromGUI (masterVolume, 1.7f, nullptr);
    KVKnob knob (&writer, kittest::strip (10, 10, 31), &list, masterVolume, 0.01);
    int windows = 0;
    knob.onAutomationWindow = [&] (int id) { EXPECT_EQ (id, masterVolume); ++windows; };

    knob.mouseDown (kittest::press (knob, juce::ModifierKeys::rightButtonModifier));
    knob.mouseDown (kittest::press (knob, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    // The right button and Alt with the left button each opened the window once, and neither moved
    // the value.
    EXPECT_EQ (windows, 2);
    EXPECT_FLOAT_EQ (list.getParameter (masterVolume), 1.7f);

    knob.mouseDown (kittest::press (knob, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    knob.mouseUp (kittest::press (knob, juce::ModifierKeys::ctrlModifier));
    EXPECT_FLOAT_EQ (list.getParameter (masterVolume), 0.9f) << "Ctrl-click restores the default";

    // Not automatable: the right button with Ctrl falls through to the reset.
    fixture.processor->setParameterFromGUI (touchNoiseGain, 1.0f, nullptr);
    KVKnob quiet (&writer, kittest::strip (10, 10, 31), &list, touchNoiseGain, 0.01);
    quiet.onAutomationWindow = [&] (int) { ++windows; };
    quiet.mouseDown (kittest::press (quiet, juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier));
    // The count stays at 2: with no controller window to offer, the press is taken as a reset, and
    // the value goes from 1.0 to 0.0.
    EXPECT_EQ (windows, 2);
    EXPECT_FLOAT_EQ (list.getParameter (touchNoiseGain), 0.0f);

    // An unbound widget ignores both.
    KVStateButton unbound (&writer, kittest::strip (10, 10, 2), nullptr, 0);
    unbound.onAutomationWindow = [&] (int) { ++windows; };
    // Asked directly instead of through a mouse press. With no parameter behind the button there
    // is nothing to reset and nothing to open, even with both modifiers held.
    EXPECT_EQ (unbound.modifierFor (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier),
               KVBoundControl::Modifier::none);
    EXPECT_TRUE (unbound.getTooltip().isEmpty());

    // A list without a reset ignores Ctrl.
    FXComboBox chords (&writer, {}, &list, chordIndex);
    EXPECT_EQ (chords.modifierFor (juce::ModifierKeys::ctrlModifier), KVBoundControl::Modifier::none);
}

TEST_F (Binding, ListBoxesShowWholeValuesAndIgnoreNegativeOnes)
{
    FXComboBox box (&writer, {}, &list, chordIndex);
    // The ids start at 1 because a JUCE combo box uses 0 for no selection.
    for (int i = 1; i <= 24; ++i)
        box.addItem (juce::String (i), i);
    struct Listener : juce::ComboBox::Listener
    {
        void comboBoxChanged (juce::ComboBox*) override { ++changes; }
        int changes = 0;
    } heard;
    box.addListener (&heard);
    fixture.processor->setParameterFromGUI (chordIndex, 2.0f, nullptr);
    list.refreshFlaggedWidgets();
    // Ids run one ahead of the parameter's whole numbers, so value 2 selects the entry with id 3.
    EXPECT_EQ (box.getSelectedId(), 3);
    // A combo box can notify its listeners later through the message loop, so the loop runs before
    // the count is trusted to be 0.
    kittest::runMessages (10);
    EXPECT_EQ (heard.changes, 0) << "a refresh is no user choice";
    box.removeListener (&heard);
}

// Moving a leader passes the same change on to its followers. The knob with the least room decides
// how far all of them go, so the distance between them is kept.
TEST_F (Binding, LinkedKnobsMoveTogetherStopAtAnEndAndNeverLoop)
{
    KVKnob leader (nullptr, {}, nullptr, 0, 0.0);
    KVKnob follower (nullptr, {}, nullptr, 0, 0.0);
    for (auto* k : { &leader, &follower })
        k->setRange (0.0, 1.0, 0.0);
    // Both values are set before the knobs are linked; afterwards, setting the leader would
    // already move the follower.
    follower.setValue (0.8);
    leader.setValue (0.1);
    leader.linkedKnobs = { &follower };

    leader.setValue (0.6);   // 0.5 wanted, only 0.2 of room in the follower
    // The leader goes from 0.1 to 0.3 and not to 0.6, because the follower reaches its end after
    // 0.2, going from 0.8 to 1.0.
    EXPECT_NEAR (leader.getValue(), 0.3, 1e-9);
    EXPECT_NEAR (follower.getValue(), 1.0, 1e-9);
    leader.setValue (0.9);
    EXPECT_NEAR (leader.getValue(), 0.3, 1e-9) << "a follower at its end blocks the move";
    leader.setValue (0.1);
    // Downwards there is room again: the leader's step from 0.3 to 0.1 takes the follower from 1.0
    // back to 0.8.
    EXPECT_NEAR (follower.getValue(), 0.8, 1e-9);

    // A cycle of links settles instead of recursing without end.
    follower.linkedKnobs = { &leader };
    // Each knob moves by 0.1 once, the leader to 0.2 and the follower to 0.9. If the follower
    // passed the change back, the leader would end up further than asked.
    leader.setValue (0.2);
    EXPECT_NEAR (leader.getValue(), 0.2, 1e-9);
    EXPECT_NEAR (follower.getValue(), 0.9, 1e-9);
}

TEST_F (Binding, TheReadOutLabelFollowsItsOwnerAndVetsTypedValues)
{
    struct Entry { const char* text; bool accepted; };
    // A number needs digits on both sides of its point, at most one point, and a minus only in
    // front. The end of the range is accepted, as "1" shows, while "2" and "-1.5" lie outside it.
    // "0.2" is inside the range but equals the fourth argument of the call below and is refused.
    const Entry entries[] = { { "-0.5", true }, { "1", true }, { "0.75", true }, { "5.", false }, { ".5", false },
                              { "1.2.3", false }, { "3-", false }, { "--1", false }, { "", false }, { "-", false },
                              { "2", false }, { "-1.5", false }, { "0.2", false }, { "abc", false } };
    for (const auto& e : entries)
    {
        double value = 0.0;
        EXPECT_EQ (KVSliderAndKnobLabel::vetEntry (e.text, -1.0, 1.0, 0.2, value), e.accepted) << e.text;
    }

    // textWasEdited is protected in juce::Label, so a subclass is needed to stand in for a user
    // finishing an entry.
    struct Typed : KVSliderAndKnobLabel
    {
        void type (const juce::String& text)
        {
            // The text is stored first and the hook called second, the order in which a label
            // commits what was typed.
            juce::Label::setText (text, juce::dontSendNotification);   // what the entry field commits
            textWasEdited();
        }
    } label;
    label.showValue ("7");
    label.type ("0.5");
    // The refused entry is replaced by the last value shown.
    EXPECT_EQ (label.getText(), "7") << "without an owner every entry is refused";
    {
        // Two owners in one block: the first loses the label to the second, and the second is
        // destroyed while it still has it.
        KVKnob first (&writer, {}, &list, masterVolume, 0.01);
        KVKnob second (&writer, {}, &list, masterVolume, 0.01);
        first.setTextValueSuffix (" x");
        label.setOwner (&first);
        EXPECT_EQ (label.getText(), first.readoutText() + " x");
        label.setOwner (&second);
        // Handing the label over must also clear the first knob's pointer to it, or both knobs
        // would go on writing to the same label.
        EXPECT_EQ (first.readoutLabel, nullptr);
        first.setValue (0.3, juce::dontSendNotification);
        // The value was set silently, so the knob's hook is called by hand to give it the chance
        // to write to a label it no longer owns.
        first.valueChanged();
        EXPECT_NE (label.valueText, "0.30") << "the old owner no longer writes the label";
    }
    EXPECT_EQ (label.getOwner(), nullptr) << "a destroyed owner unlinks itself";
    // No owner is left, so nothing may be written through. If the destroyed knob were still
    // linked, this entry would reach a dead object.
    label.type ("1.0");

    {
        KVKnob owner (&writer, {}, &list, masterVolume, 0.01);
        label.setOwner (&owner);
        label.type ("1.25");
        // An accepted entry travels from the label through its owner and the writer into the
        // parameter, within the range 0 to 2.
        EXPECT_FLOAT_EQ (list.getParameter (masterVolume), 1.25f);
        EXPECT_EQ (label.valueText, "1.25");
        label.type ("5");
        EXPECT_EQ (label.valueText, "1.25") << "out of range: the read-out keeps its value";
        EXPECT_FLOAT_EQ (list.getParameter (masterVolume), 1.25f);
    }

    // The interval sets the number of decimals: 0.001 gives three, 0.01 two, 0.1 one and 1.0 none.
    EXPECT_EQ (KVSliderAndKnob::readoutText (0.001, 0.125), "0.125");
    EXPECT_EQ (KVSliderAndKnob::readoutText (0.01, 0.5), "0.50");
    // A float on purpose: 0.1f widened to double is slightly more than 0.1 and must still give one
    // decimal.
    EXPECT_EQ (KVSliderAndKnob::readoutText (0.1f, 2.5), "2.5");
    EXPECT_EQ (KVSliderAndKnob::readoutText (1.0, -2.0), "-2");

    KVTuner tuner (nullptr, {}, nullptr, 0);
    juce::Label readout;
    // The list may hold null entries, and both mouse handlers have to step over them.
    tuner.readouts = { &readout, nullptr };   // an entry the owner never filled is skipped
    tuner.setSize (10, 10);
    // The read-outs are shown while the button is held and hidden on release. A new JUCE component
    // starts out not visible, so this press is what makes the label appear.
    tuner.mouseDown (kittest::press (tuner));
    EXPECT_TRUE (readout.isVisible());
    tuner.mouseUp (kittest::press (tuner, {}));
    EXPECT_FALSE (readout.isVisible());
}

TEST_F (Binding, TextSlidersShowTheirValueAndDragInLinearOrLogSteps)
{
    struct Decimals { double interval; int decimals; };
    // Intervals of 1 and above show no decimals; below that the interval's own decimals are used.
    for (const auto& d : { Decimals { 0.1, 1 }, Decimals { 0.01, 2 }, Decimals { 1.0, 0 }, Decimals { 5.0, 0 }, Decimals { 50.0, 0 } })
        EXPECT_EQ (KVTextSlider::decimalsFor (d.interval), d.decimals) << d.interval;

    // Counts values, drag starts and drag ends separately, to show that a press without movement
    // changes no value.
    struct Quiet : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override { ++values; }
        void sliderDragStarted (juce::Slider*) override { ++starts; }
        void sliderDragEnded (juce::Slider*) override { ++ends; }
        int values = 0, starts = 0, ends = 0;
    } heard;

    // Unbound, in log mode: the range given, three decades in 100 pixels.
    KVTextSlider freq (&heard, {}, nullptr, 0, 1.0, "Hz", true);
    freq.setSize (60, 26);
    // 20 to 20000 is a factor of 1000, or three decades, so each of the 100 pixels multiplies the
    // value by 10 to the power 0.03.
    freq.setValueRange (20.0, 20000.0, 0.0);
    ASSERT_TRUE (freq.isLogMode());
    freq.setValue (20.0, juce::dontSendNotification);
    const juce::Point<float> at (30.0f, 13.0f);
    freq.mouseDown (kittest::press (freq, juce::ModifierKeys::leftButtonModifier, at));
    // Same position as the press: the drag event arrives but must not send a value.
    freq.mouseDrag (kittest::mouse (freq, at, juce::ModifierKeys::leftButtonModifier, at, false));
    EXPECT_EQ (heard.values, 0) << "no movement, no value";
    freq.mouseDrag (kittest::mouse (freq, at.translated (0.0f, -50.0f), juce::ModifierKeys::leftButtonModifier, at, true));
    // Fifty pixels are 1.5 decades, a factor of about 31.6, which takes 20 to about 632.5.
    EXPECT_NEAR (freq.getValue(), 20.0 * std::pow (10.0, 1.5), 1e-6) << "half the drag is half the decades";
    EXPECT_NEAR (freq.dragDelta, std::pow (10.0, 1.5), 1e-6) << "in log mode the change is a factor";
    // Measured from the press and not from the last event: 100 pixels in all make the full three
    // decades, from 20 to 20000.
    freq.mouseDrag (kittest::mouse (freq, at.translated (0.0f, -100.0f), juce::ModifierKeys::leftButtonModifier, at, true));
    EXPECT_NEAR (freq.getValue(), 20000.0, 1e-6);
    freq.mouseUp (kittest::mouse (freq, at, {}, at, true));
    EXPECT_EQ (heard.starts, 1);
    EXPECT_EQ (heard.ends, 1);
    EXPECT_EQ (freq.valueText(), "20000 Hz");

    KVTextSlider bad (&heard, {}, nullptr, 0, 1.0, {}, true);
    // The slider was built for log mode, but the range it gets here starts at 0, so it must fall
    // back to linear steps.
    bad.setValueRange (0.0, 10.0, 1.0);
    EXPECT_FALSE (bad.isLogMode()) << "a range from 0 has no logarithm";

    KVTextSlider bound (&heard, {}, &list, eqFrequencyParam, 1.0, "Hz", true);
    // No range was set by hand: it comes from the parameter, whose 20 to 20000 allows a logarithm.
    EXPECT_TRUE (bound.isLogMode()) << "the bound parameter's range, from the start";
    bound.setValue (-2.7, juce::dontSendNotification);
    bound.applicable = false;
    // The dashes replace the text whatever number is stored.
    EXPECT_EQ (bound.valueText(), "--");
    KVTextSlider gain (&heard, {}, nullptr, 0, 1.0, "dB");
    gain.setValueRange (-10.0, 10.0, 0.0);   // unsnapped, shown as whole numbers
    gain.setValue (-2.7, juce::dontSendNotification);
    // The fraction is cut off, not rounded: -2.7 reads as -2, where rounding would give -3.
    EXPECT_EQ (gain.valueText(), "-2 dB");
}

TEST_F (Binding, ATextSliderThatDoesNotApplyShowsDashesUnderTheMouseToo)
{
    struct : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override {}
    } heard;
    /** A field drawn as under the mouse, whatever the display's pointer does. */
    struct Field : KVTextSlider
    {
        using KVTextSlider::KVTextSlider;
        // Replaces the real pointer query, so the picture does not depend on where the mouse
        // happens to be on the test display.
        bool hovered = false;
        bool isHovered() const override { return hovered; }
    };
    Field mic (&heard, {}, nullptr, 0, 1.0, "dB");
    mic.setSize (60, 26);
    mic.setValueRange (-60.0, 6.0, 1.0);
    mic.setValue (-12.0, juce::dontSendNotification);
    EXPECT_FALSE (mic.alwaysShowValue) << "off until a page asks for it";

    struct Case { bool applicable, alwaysShowValue; const char* shown; };
    // The stored -12 is shown when the field applies, or when alwaysShowValue overrides that.
    // Dashes appear only with both flags off.
    const Case cases[] = { { true, false, "-12 dB" }, { false, false, "--" }, { false, true, "-12 dB" } };
    for (const auto& c : cases)
    {
        mic.applicable = c.applicable;
        mic.alwaysShowValue = c.alwaysShowValue;
        EXPECT_EQ (mic.valueText(), c.shown) << c.applicable << c.alwaysShowValue;
    }

    // What is drawn: under the mouse a field that does not apply still shows
    // the dashes, not the stored number.
    auto painted = [&mic] (bool applicable, bool hovered) {
        // The last case above left alwaysShowValue on, which would suppress the dashes, so it is
        // set back for each picture.
        mic.alwaysShowValue = false;
        mic.applicable = applicable;
        mic.hovered = hovered;
        return kittest::paint (mic);
    };
    const auto dashes = painted (false, false);
    // Shows first that the two looks can be told apart in pixels. Without that, the equality below
    // would prove nothing.
    EXPECT_FALSE (kittest::samePixels (dashes, painted (true, false))) << "the value and the dashes look different";
    EXPECT_TRUE (kittest::samePixels (dashes, painted (false, true))) << "under the mouse: still the dashes";
}

// The value itself stops at the end of the range, but dragDelta goes on telling how far the user
// pulled, so a listener can use the part the slider could not take.
TEST_F (Binding, ATextSliderDragTellsTheChangeAskedForBeyondTheEndOfItsRange)
{
    struct Heard : juce::Slider::Listener
    {
        // dragDelta is read inside the callback because the next drag event overwrites it. The
        // cast is to a reference, so a slider of another class would throw instead of giving a
        // null pointer.
        void sliderValueChanged (juce::Slider* s) override { deltas.push_back (dynamic_cast<KVTextSlider&> (*s).dragDelta); }
        std::vector<double> deltas;
    } heard;
    KVTextSlider gain (&heard, {}, nullptr, 0, 0.1);
    gain.setSize (60, 20);
    gain.setValueRange (0.0, 2.0, 0.1);
    // Just 0.1 below the top, so the drag soon asks for more than the range holds.
    gain.setValue (1.9, juce::dontSendNotification);
    const juce::Point<float> at (30.0f, 10.0f);
    const auto left = juce::ModifierKeys::leftButtonModifier;
    gain.mouseDown (kittest::press (gain, left, at));
    // Upwards this time, by 2, 10 and 20 pixels from the press. With 100 pixels for a range of
    // 2.0, a pixel is worth 0.02.
    for (float dy : { -2.0f, -10.0f, -20.0f })
        gain.mouseDrag (kittest::mouse (gain, at.translated (0.0f, dy), left, at, true));
    gain.mouseUp (kittest::mouse (gain, at.translated (0.0f, -20.0f), {}, at, true));
    EXPECT_NEAR (gain.getValue(), 2.0, 1e-9) << "the value stops at its end";
    ASSERT_EQ (heard.deltas.size(), 3u) << "each further step past the end is still told";
    // 2 * 0.02 = 0.04, less than the interval of 0.1: the change is told unsnapped. The other two
    // are 10 * 0.02 = 0.2 and 20 * 0.02 = 0.4, both counted from the press and not from the event
    // before.
    EXPECT_NEAR (heard.deltas[0], 0.04, 1e-9);
    EXPECT_NEAR (heard.deltas[1], 0.2, 1e-9);
    EXPECT_NEAR (heard.deltas[2], 0.4, 1e-9);

    // A typed number: the change from the value before.
    gain.setValue (1.0, juce::dontSendNotification);
    // Sent synchronously, so the entry has been taken over when the next line reads the change,
    // 1.5 - 1.0 = 0.5.
    gain.entry.setText ("1.5", juce::sendNotificationSync);
    EXPECT_NEAR (gain.dragDelta, 0.5, 1e-9);
}

// With both keys held these two widgets reset, although Alt alone opens the controller window. The
// order in which they test the keys decides this.
TEST_F (Binding, EffectTogglesAndFadersTakeCtrlBeforeTheControllerWindow)
{
    int windows = 0;
    // Both parameters are moved off their defaults before the widgets are made, so that a reset
    // leaves a visible trace.
    fixture.processor->setParameterFromGUI (doublingToggle, 1.0f, nullptr);
    FXStateButton toggle (&writer, kittest::strip (10, 10, 2), &list, doublingToggle);
    toggle.onAutomationWindow = [&] (int) { ++windows; };
    fixture.processor->setParameterFromGUI (masterVolume, 1.7f, nullptr);
    FXSlider fader (&writer, kittest::strip (13, 37, 1), &list, masterVolume, 0.01);
    fader.setSize (13, 201);
    fader.onAutomationWindow = [&] (int) { ++windows; };

    const auto ctrlAlt = juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier
                         | juce::ModifierKeys::altModifier;
    toggle.mouseDown (kittest::press (toggle, ctrlAlt));
    toggle.mouseUp (kittest::press (toggle, ctrlAlt));
    fader.mouseDown (kittest::press (fader, ctrlAlt));
    fader.mouseUp (kittest::press (fader, ctrlAlt));
    // Lets anything the clicks posted arrive before the widgets and parameters are read.
    kittest::runMessages (20);
    EXPECT_EQ (windows, 0);
    EXPECT_FALSE (toggle.getToggleState());
    EXPECT_LT (list.getParameter (doublingToggle), 0.5f) << "Ctrl+Alt resets the toggle to off";
    EXPECT_FLOAT_EQ (list.getParameter (masterVolume), 0.9f) << "Ctrl+Alt resets the fader";

    // Alt alone still opens the window on both.
    toggle.mouseDown (kittest::press (toggle, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    fader.mouseDown (kittest::press (fader, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    // Both widgets opened the window on the press alone; no release was sent.
    EXPECT_EQ (windows, 2);
}

// Each wheel step has to reach the host as a complete gesture with one begin and one end, although
// no button is ever pressed.
TEST_F (Binding, TheWheelStepsValueFieldsAndFadersAsOneGestureForTheHost)
{
    auto* host = list.getParam (masterVolume)->hostParameter;
    ASSERT_NE (host, nullptr);
    GestureCounter gestures;
    host->addListener (&gestures);

    KVTextSlider field (&writer, {}, &list, masterVolume, 0.01);
    field.setSize (60, 26);
    FXSlider fader (&writer, kittest::strip (13, 37, 1), &list, masterVolume, 0.01);
    fader.setSize (13, 201);
    // The second field is the vertical movement: positive raises the value, negative lowers it.
    const juce::MouseWheelDetails up { 0.0f, 0.5f, false, false, false };
    const juce::MouseWheelDetails down { 0.0f, -0.5f, false, false, false };

    // The widget is held as a plain juce::Slider, so the same loop drives both kinds through the
    // virtual wheel handler.
    struct Case { juce::Slider* widget; const juce::MouseWheelDetails* wheel; bool raises; };
    const Case cases[] = { { &field, &up, true }, { &field, &down, false }, { &fader, &up, true }, { &fader, &down, false } };
    int gesture = 0;
    for (const auto& c : cases)
    {
        // Back to the middle of 0 to 2 before each case, so that there is room in both directions.
        fixture.processor->setParameterFromGUI (masterVolume, 1.0f, nullptr);
        list.refreshFlaggedWidgets();
        c.widget->mouseWheelMove (kittest::press (*c.widget, {}), *c.wheel);
        const float now = list.getParameter (masterVolume);
        // Only the direction is checked, not the size of the step, which may differ between the
        // two widgets.
        EXPECT_TRUE (c.raises ? now > 1.0f : now < 1.0f) << gesture << ": " << now;
        ++gesture;
        // Compared with the running number of cases, so a missing or doubled gesture shows at the
        // very case that caused it.
        EXPECT_EQ (gestures.begins, gesture);
        EXPECT_EQ (gestures.ends, gesture);
        kittest::runMessages (5);   // the next wheel event comes later
    }

    // A field that does not apply is not moved by the wheel.
    fixture.processor->setParameterFromGUI (masterVolume, 1.0f, nullptr);
    list.refreshFlaggedWidgets();
    field.applicable = false;
    field.mouseWheelMove (kittest::press (field, {}), up);
    EXPECT_FLOAT_EQ (list.getParameter (masterVolume), 1.0f);
    // The counter is a local and must leave the host parameter before the test ends.
    host->removeListener (&gestures);
}

TEST_F (Binding, TheEntryOpensWithItsUnitInTheFieldsLookAndOnlyWhereTheValueApplies)
{
    fixture.processor->setParameterFromGUI (masterVolume, 0.5f, nullptr);
    juce::Component page;
    page.setSize (100, 40);
    KVTextSlider field (&writer, {}, &list, masterVolume, 0.01, "dB");
    field.setBounds (10, 7, 60, 26);
    field.fontOverride = juce::Font (14.0f);
    // The flag goes with the font: both members are set for an override, and the same holds for
    // the colour below.
    field.hasFontOverride = true;
    field.colourOverride = juce::Colours::white;
    field.hasColourOverride = true;
    page.addAndMakeVisible (field);

    const juce::Point<float> at (30.0f, 13.0f);
    // Press and release at the same spot, without a drag in between, is what opens the entry.
    auto click = [&] {
        field.mouseDown (kittest::press (field, juce::ModifierKeys::leftButtonModifier, at));
        field.mouseUp (kittest::mouse (field, at, {}, at));
    };

    // Not applicable (a tempo that follows the host): a click types nothing in.
    field.applicable = false;
    click();
    // A field that does not apply must neither create an editor nor show the entry label.
    EXPECT_EQ (field.entry.getCurrentTextEditor(), nullptr);
    EXPECT_FALSE (field.entry.isVisible());

    field.applicable = true;
    click();
    // The editor belongs to the entry label and exists only while the entry is open, so the
    // pointer is not used after the editor is hidden below.
    auto* editor = field.entry.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    // Two decimals from the interval of 0.01, followed by the unit.
    EXPECT_EQ (editor->getText(), "0.50 dB");
    EXPECT_EQ (editor->getHighlightedRegion().getLength(), editor->getText().length()) << "the whole text is selected";
    EXPECT_FLOAT_EQ (editor->getFont().getHeight(), 14.0f);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), juce::Colours::white);
    EXPECT_EQ (editor->getLeftIndent(), 7);
    // Centres the text: a field 26 high with a font of 14 leaves 6 pixels above it.
    EXPECT_EQ (editor->getTopIndent(), (26 - 14) / 2);

    editor->setText ("1.25 dB");
    // false means the text is not discarded, so hiding the editor commits the entry.
    field.entry.hideEditor (false);
    EXPECT_FLOAT_EQ (list.getParameter (masterVolume), 1.25f) << "the unit after the number is ignored";
    EXPECT_FALSE (field.entry.isVisible());
}

// Paints the field with its own look and with the page's, and compares the measured text instead
// of the settings.
TEST_F (Binding, AValueFieldWritesInThePagesFontAndColour)
{
    struct : juce::Slider::Listener
    {
        void sliderValueChanged (juce::Slider*) override {}
    } heard;
    KVTextSlider field (&heard, {}, nullptr, 0, 1.0);
    field.setSize (80, 40);
    field.setValueRange (0.0, 100.0, 1.0);
    field.setValue (88.0, juce::dontSendNotification);

    // The text's colours and the height of the rows it covers.
    auto look = [&] {
        const auto image = kittest::paint (field);
        // Starts with an empty span: the first painted pixel sets both ends. If nothing were
        // drawn, the height would come out negative (-40 for this 40-pixel field) and the size
        // check would fail.
        int top = image.getHeight(), bottom = -1;
        // A default colour has alpha 0, so any painted pixel takes its place.
        juce::Colour strongest;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // Clear pixels are background and must not stretch the measured rows.
                if (p.getAlpha() == 0)
                    continue;
                top = juce::jmin (top, y);
                bottom = juce::jmax (bottom, y);
                // The soft edges of the letters are only partly opaque, so the most opaque pixel
                // is taken as the text's colour.
                if (p.getAlpha() > strongest.getAlpha())
                    strongest = p;
            }
        // Made fully opaque, so the result can be compared with a plain colour even if no pixel
        // was covered completely.
        return std::make_pair (bottom - top + 1, strongest.withAlpha (1.0f));
    };
    // Measured before the overrides are set, as the reference for the page's look.
    const auto skin = look();
    field.fontOverride = juce::Font (32.0f);
    field.hasFontOverride = true;
    field.colourOverride = juce::Colour (0xffff0000);
    field.hasColourOverride = true;
    const auto page = look();
    // Compared by a margin and not by an exact height, since the rows a digit covers depend on the
    // font in use.
    EXPECT_GT (page.first, skin.first + 6) << "the page's larger font";
    EXPECT_EQ (page.second, juce::Colour (0xffff0000)) << "the page's colour";
    EXPECT_NE (skin.second, juce::Colour (0xffff0000));
}

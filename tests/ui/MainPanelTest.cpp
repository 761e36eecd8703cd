/*
 * Drives a main panel on a real processor and parameter list and checks where its widgets sit,
 * what they write to the list and how they follow it. Data runs both ways: a test works a widget
 * and reads the parameter by its number, or changes the list and then calls for the panel to catch
 * up. Key events go to a sink that collects them in a vector. Handlers are mostly called directly
 * or with synchronous notification, so results can be read on the next line; only a change made
 * from outside the panel needs the message loop.
 */
#include "support/ProcessorFixture.h"
#include "ui/KitTestSupport.h"
#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/foundation/KVPictures.h"
#include "ui/pages/editor/KNGMainPanel.h"

#include <gtest/gtest.h>

namespace
{
struct PanelFixture
{
    PanelFixture()
        : list (fixture.processor->getParameterList()),
          panel (KVPictures::get ("pageBackMain"), fixture.processor.get(), &list, nullptr,
                 &fixture.processor->getInstrument())
    {
        // Keeps a copy of each event in the order sent. The lambda holds this, so a PanelFixture
        // must stay where it was built; the tests keep it as a local variable.
        panel.midiSink = [this] (const KVMidiEvent& e) { events.push_back (e); return true; };
    }

    // The order of these members matters: they are initialised as declared here, whatever the
    // constructor's list says. The list refers into the fixture's processor and the panel is given
    // both, so the panel must come after them, and it is then destroyed before them.
    ProcessorFixture fixture;
    KNGParameterList& list;
    KNGMainPanel panel;
    std::vector<KVMidiEvent> events;
};
} // namespace

TEST (MainPanel, WidgetsSitWhereThePageDrawsThem)
{
    PanelFixture f;
    auto& p = f.panel;
    // Each rectangle is x, y, width and height in the coordinates of the widget's parent. A fader
    // and its read-out share a centre line: 384 + 13 / 2 and 373 + 35 / 2 are both 390.5. When one
    // is moved, the other has to follow.
    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> cases {
        { p.levelFaders[0], { 384, 46, 13, 74 } },     { p.levelReadouts[0], { 373, 127, 35, 20 } },
        { p.levelFaders[2], { 464, 46, 13, 74 } },     { p.levelReadouts[2], { 453, 127, 35, 20 } },
        { p.panKnob.get(), { 507, 59, 54, 58 } },      { p.panReadout.get(), { 505, 127, 60, 20 } },
        { p.widthKnob.get(), { 583, 59, 54, 58 } },    { p.doublingSwitch.get(), { 643, 70, 26, 26 } },
        { p.capoKnob.get(), { 695, 59, 54, 58 } },     { p.capoLogicSwitch.get(), { 755, 70, 26, 26 } },
        { p.gainFaders[2], { 905, 46, 13, 74 } },      { p.gainReadouts[1], { 854, 127, 35, 20 } },
        { p.fretSoundSwitch.get(), { 942, 70, 26, 26 } }, { p.accentSwitch.get(), { 258, 70, 26, 26 } },
        { p.soundModeBox.get(), { 324, 70, 26, 26 } }, { p.bendWheel.get(), { 55, 188, 11, 66 } },
        { p.vibratoWheel.get(), { 96, 188, 11, 66 } }, { p.openStringSwitch.get(), { 1068, 50, 52, 34 } },
        { p.playModeBox.get(), { 1018, 50, 52, 34 } }, { p.autoLegatoSwitch.get(), { 1018, 82, 52, 34 } },
        { p.strokeNoiseSwitch.get(), { 1068, 82, 52, 34 } }, { p.holdPedalSwitch.get(), { 1204, 189, 22, 65 } },
        { p.keyboardViewport.get(), { 180, 153, 980, 133 } }, { p.peakMeter.get(), { 1170, 35, 30, 97 } },
        { p.articulationButtons[0].get(), { 50, 85, 36, 36 } }, { p.articulationButtons[1].get(), { 71, 46, 36, 36 } },
        { p.articulationButtons[5].get(), { 170, 85, 36, 36 } },
    };
    EXPECT_EQ (p.getBounds().getWidth(), 1250);
    EXPECT_EQ (p.getBounds().getHeight(), 290);
    // A failed row does not stop the loop, and its message gives the expected rectangle, which is
    // the only clue to the widget.
    for (const auto& [component, bounds] : cases)
        EXPECT_EQ (component->getBounds(), bounds) << bounds.toString();
}

TEST (MainPanel, TheArticulationInForceLightsItsButtonsAndSetsTheKeyboardMode)
{
    PanelFixture f;
    // The array lit has one entry for each articulation button, in their order. A code can light
    // several of them, as 89 does with the first and third, or none, as 0 does. The keyboard mode
    // depends on the strum switch too: 87 gives mode 1 without it and 3 with it, and with it on,
    // capoForce makes no difference.
    struct Case { int code; bool strum, capoForce; std::array<bool, 6> lit; int mode; };
    const Case cases[] = {
        { 86, false, false, { true, false, false, false, false, false }, 0 },
        { 87, false, false, { false, true, false, false, false, false }, 1 },
        { 88, false, false, { false, false, true, false, false, false }, 0 },
        { 89, false, false, { true, false, true, false, false, false }, 0 },
        { 90, false, false, { false, false, false, true, false, false }, 0 },
        { 91, false, false, { false, false, false, false, true, false }, 0 },
        { 92, false, false, { false, false, false, false, false, true }, 0 },
        { 0, false, false, { false, false, false, false, false, false }, 0 },
        { 87, true, false, { false, true, false, false, false, false }, 3 },
        { 87, true, true, { false, true, false, false, false, false }, 3 },
    };
    auto& keyboard = f.panel.keyboardViewport->getKeyboard();
    for (const auto& c : cases)
    {
        // All three inputs are set for every row, so nothing carries over from the row before. The
        // code and the capo flag are plain fields, so the panel is brought into line by calling
        // checkKeyboardState() afterwards.
        f.list.articulationCode = c.code;
        f.list.capoSetMode = c.capoForce;
        f.list.setParameter (18, c.strum ? 1.0f : 0.0f);
        f.panel.checkKeyboardState();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ (f.panel.articulationButtons[(size_t) i]->getToggleState(), c.lit[(size_t) i]) << c.code << " " << i;
        EXPECT_EQ (keyboard.displayMode, c.mode) << c.code;
    }

    // Waiting for the capo key outside strum mode: the range choice shows, the buttons stay as they were.
    f.list.setParameter (18, 0.0f);
    // First a known state is made with the third button lit. Code 86 would normally light the
    // first one, so if the buttons do not change after the flag is set, it is because the panel
    // left them alone.
    f.list.capoSetMode = false;
    f.list.articulationCode = 88;
    f.panel.checkKeyboardState();
    ASSERT_TRUE (f.panel.articulationButtons[2]->getToggleState());
    f.list.capoSetMode = true;
    f.list.articulationCode = 86;
    f.panel.checkKeyboardState();
    // Outside strum mode the capo flag gives mode 2; in the last row of the table, with strum on,
    // the same flag gave 3.
    EXPECT_EQ (keyboard.displayMode, 2);
    EXPECT_TRUE (f.panel.articulationButtons[2]->getToggleState());
    EXPECT_FALSE (f.panel.articulationButtons[0]->getToggleState());
    f.list.capoSetMode = false;
}

TEST (MainPanel, AnArticulationClickQueuesAZeroLengthKeySwitchPress)
{
    PanelFixture f;
    const int notes[] = { 24, 25, 26, 27, 28, 29 };
    for (int i = 0; i < 6; ++i)
    {
        // Only the events of this click may be counted, so those of the button before are dropped.
        f.events.clear();
        // The handler is called directly, so both events are in the vector when it returns.
        f.panel.buttonClicked (f.panel.articulationButtons[(size_t) i].get());
        ASSERT_EQ (f.events.size(), 2u);
        for (int k = 0; k < 2; ++k)
        {
            const auto& e = f.events[(size_t) k];
            // 0x90 is the MIDI status for note on and 0x80 for note off. Both events carry the
            // same note and the same samplePosition, so the press has no length.
            EXPECT_EQ (e.status, k == 0 ? 0x90 : 0x80);
            EXPECT_EQ (e.numBytes, 3);
            EXPECT_EQ (e.data1, notes[i]);
            EXPECT_EQ (e.data2, 30);
            EXPECT_EQ (e.samplePosition, -1);
            EXPECT_EQ (e.channel, 0);
        }
    }
}

TEST (MainPanel, TheSecondMicrophoneOnlyAppliesInStereo)
{
    PanelFixture f;
    EXPECT_EQ ((int) f.list.getParameter (299), 1) << "the default is DI";
    EXPECT_FALSE (f.panel.levelFaders[1]->isEnabled());
    EXPECT_FALSE (f.panel.levelReadouts[1]->applicable);
    // A read-out that does not apply shows dashes in place of its value.
    EXPECT_EQ (f.panel.levelReadouts[1]->valueText(), "--");

    // Item ids start at 1 and the parameter at 0, so id 1 writes 0. The synchronous notification
    // has the fader and its read-out switched before the next line.
    f.panel.soundModeBox->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ ((int) f.list.getParameter (299), 0);
    EXPECT_TRUE (f.panel.levelFaders[1]->isEnabled());
    EXPECT_TRUE (f.panel.levelReadouts[1]->applicable);

    // Set from elsewhere (a preset, automation): the selector's change message keeps the rule.
    f.fixture.processor->setParameterFromGUI (299, 1.0f, nullptr);
    f.list.refreshFlaggedWidgets();
    // Here the selector's change message is sent through the message loop, so the fader follows
    // only after the loop has run.
    kittest::runMessages (30);
    EXPECT_FALSE (f.panel.levelFaders[1]->isEnabled());
}

TEST (MainPanel, ThePitchWheelSpringsBackToTheMiddleAfterItsGesture)
{
    PanelFixture f;
    auto& wheel = *f.panel.bendWheel;
    // The value is set as a drag would set it, and the parameter has to follow before the gesture
    // ends.
    wheel.setValue (0.8, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (f.list.getParameter (16), 0.8f);
    // mouseUp() is called directly with a made-up event, so no window or real pointer is needed.
    wheel.mouseUp (kittest::press (wheel));
    // The parameter and the wheel are both checked, since one could spring back without the other.
    EXPECT_FLOAT_EQ (f.list.getParameter (16), 0.0f);
    EXPECT_DOUBLE_EQ (wheel.getValue(), 0.0);

    f.panel.vibratoWheel->setValue (0.7, juce::sendNotificationSync);
    f.panel.vibratoWheel->mouseUp (kittest::press (*f.panel.vibratoWheel));
    EXPECT_FLOAT_EQ (f.list.getParameter (17), 0.7f) << "the vibrato wheel stays where it is let go";
}

TEST (MainPanel, ModeSelectorsWriteTheirItemIndexAndOpenOnTheParameter)
{
    ProcessorFixture fixture;
    auto& list = fixture.processor->getParameterList();
    // Set before the panel is built, so the selector has to pick the value up while it is
    // constructed. Value 2 is the third item, which has id 3.
    list.setParameter (308, 2.0f);
    KNGMainPanel panel (juce::Image(), fixture.processor.get(), &list, nullptr, nullptr);
    EXPECT_EQ (panel.playModeBox->getSelectedId(), 3) << "Solo Mode";
    EXPECT_EQ (panel.playModeBox->getText(), "Solo Mode");
    for (int item : { 0, 1, 2 })
    {
        // The selector starts on item 2, so each of 0, 1 and 2 differs from the item before it.
        // That matters because a combo box sends no change when the same item is chosen again.
        panel.playModeBox->setSelectedItemIndex (item, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (list.getParameter (308), (float) item);
    }
}

TEST (MainPanel, SwitchesWriteOnOffOrTheirIndex)
{
    PanelFixture f;
    // The toggle sends no notification, so the write to the parameter comes from the direct call
    // to buttonClicked() alone.
    f.panel.doublingSwitch->setToggleState (true, juce::dontSendNotification);
    f.panel.buttonClicked (f.panel.doublingSwitch.get());
    EXPECT_FLOAT_EQ (f.list.getParameter (9), 1.0f);
    // This switch has more than two positions: its state is an index and is written as it is, not
    // as on or off.
    f.panel.autoLegatoSwitch->state = 2;
    f.panel.buttonClicked (f.panel.autoLegatoSwitch.get());
    EXPECT_FLOAT_EQ (f.list.getParameter (309), 2.0f);
}

TEST (MainPanel, TheMixersReadOutsAreWrittenAt14PixelsAndTheCapoInTheSkinsFont)
{
    PanelFixture f;
    auto& p = f.panel;
    // Each read-out against a twin field on the same parameter that writes in a
    // known font: the pictures must match to the pixel.
    auto paintedWith = [&f] (KVTextSlider& readout, const juce::String& picture, double interval, float height) {
        // The twin takes the read-out's own paramId and so shows the same value. Picture and
        // interval are not read from the read-out, so the caller has to pass what the panel uses.
        KVTextSlider twin (&f.panel, KVPictures::get (picture), &f.list, readout.paramId, interval);
        twin.setBounds (readout.getBounds());
        twin.fontOverride = KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (height);
        // The font and its flag are set together: the flag marks the override as in force.
        twin.hasFontOverride = true;
        // Copied because a field that does not apply writes dashes, and the twin would then differ
        // for a reason other than the font.
        twin.applicable = readout.applicable;
        return kittest::paint (twin);
    };
    const struct { KVTextSlider* readout; const char* picture; double interval; } mixer[] = {
        { p.levelReadouts[0], "fieldSmall", 0.01 }, { p.levelReadouts[2], "fieldSmall", 0.01 },
        { p.panReadout.get(), "fieldWide", 1.0 },   { p.widthReadout.get(), "fieldWide", 1.0 },
        { p.gainReadouts[0], "fieldSmall", 0.01 },  { p.gainReadouts[2], "fieldSmall", 0.01 },
    };
    for (const auto& m : mixer)
    {
        SCOPED_TRACE (m.readout->getName().toStdString());
        const auto painted = kittest::paint (*m.readout);
        EXPECT_TRUE (kittest::samePixels (painted, paintedWith (*m.readout, m.picture, m.interval, 14.0f))) << "written at 14 px";
        // The second comparison proves that the first can fail: a field that drew no text would
        // match at both heights.
        EXPECT_FALSE (kittest::samePixels (painted, paintedWith (*m.readout, m.picture, m.interval, 16.0f))) << "not at the skin's 16";
    }
    // The capo read-out is held to 16 px, so a change of font meant for the mixer must not reach
    // it.
    EXPECT_TRUE (kittest::samePixels (kittest::paint (*p.capoReadout), paintedWith (*p.capoReadout, "fieldWide", 1.0, 16.0f)))
        << "the capo read-out keeps the skin's font";
}

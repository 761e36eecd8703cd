// Every text a page, a settings page, a dialog or a window shows can be read:
// its core stands out from what lies behind it by a contrast ratio of at
// least 3:1, in the dark panel skin of the pages and the white skin of the
// dialogs alike. The check paints each window as the user sees it, with the
// real parameter list. Every picture its widgets draw must be whole as well:
// no frame refused by its strip or cut off at the widget's edge.

#include "LegibilityCheck.h"
#include "PictureFitCheck.h"
#include "KitTestSupport.h"

#include "generators/KVRiff.h"
#include "support/ProcessorFixture.h"
#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/KVAlertWindow.h"
#include "ui/foundation/KVAutomationContentV1.h"
#include "ui/foundation/KVAutomationWindowV1.h"
#include "ui/foundation/KVKnob.h"
#include "ui/foundation/KVPictures.h"
#include "ui/foundation/KVIndexButton.h"
#include "ui/pages/editor/Kgrt3AudioProcessorEditor.h"
#include "ui/pages/fx/FXPanelWrapped.h"
#include "ui/pages/riff/KVRiffLoadWindowV1.h"
#include "ui/pages/riff/KVRiffSaveWindowV1.h"
#include "ui/pages/settings/FXPresetSaveDialog.h"
#include "ui/pages/settings/GlobalPresetSaveDialog.h"
#include "ui/pages/settings/KVPresetLoadingWindow.h"
#include "ui/pages/settings/KVSampleEditorWindowV1.h"
#include "ui/pages/settings/KVSettingsPanelV1.h"
#include "ui/pages/strum/KVChordFileLoadWindowV1.h"
#include "ui/pages/strum/KVChordFileSaveWindowV1.h"
#include "ui/pages/strum/KVSEQPatternLoadWindowV1.h"
#include "ui/pages/strum/KVSEQPatternSaveWindowV1.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Each window is also looked at for pictures cut off or refused by their strips.
void expectReadable (juce::Component& window, const juce::String& what)
{
    // Both checks use EXPECT rather than ASSERT, so a window with poor text is still looked at for
    // cut pictures, and a caller in a loop goes on to its next page. The name in what is the only
    // thing that tells which page failed, so each call needs a different one.
    const auto findings = legibility::unreadable (window);
    EXPECT_TRUE (findings.empty()) << what << ":\n" << legibility::report (findings);
    const auto cut = picturefit::refused (window);
    EXPECT_TRUE (cut.empty()) << what << ":\n" << picturefit::report (cut);
}

// Holds the processor that the windows under test point into. A test declares its rig first, so
// that every window made after it is destroyed before the processor goes.
struct LegibilityRig
{
    KNGParameterList& list() { return fixture.processor->getParameterList(); }
    // The manager pointer is dereferenced without a test, so kind must be one the list has a
    // manager for.
    KVPresetManager& manager (PresetType kind) { return *list().getPresetManager (kind); }

    ProcessorFixture fixture;
};
} // namespace

TEST (Legibility, TheCheckRefusesLightTextOnALightButtonAndAcceptsDarkText)
{
    // The window is never put on the desktop: the check paints it into an image, so this test runs
    // without a display. The widgets are declared after it and therefore leave it before it is
    // destroyed.
    juce::Component window;
    // render() fills the picture with this colour before painting the window, so it is what lies
    // behind a widget that has no background of its own.
    window.setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xfff6f6f6));
    window.setSize (120, 40);
    juce::Label label;
    label.setText ("Save", juce::dontSendNotification);
    label.setFont (juce::Font (16.0f));
    label.setBounds (10, 5, 100, 30);
    window.addAndMakeVisible (label);

    struct Case { juce::uint32 text, back; bool readable; };
    // The ratios lie well away from the limit of 3 on both sides. White on 0xdedede gives 1.05 /
    // 0.78, about 1.3; white on 0x3c3c3c gives 1.05 / 0.095, about 11; 0x3c3c3c on 0xdedede gives
    // about 8.2; and the two middle greys give 0.547 / 0.452, about 1.2.
    const Case cases[] = { { 0xffffffff, 0xffdedede, false }, { 0xffffffff, 0xff3c3c3c, true },
                           { 0xff3c3c3c, 0xffdedede, true }, { 0xffaaaaaa, 0xffbbbbbb, false } };
    for (const auto& c : cases)
    {
        // One label serves all cases: HiddenText puts its text back after each check, so only the
        // colours have to be set again.
        label.setColour (juce::Label::textColourId, juce::Colour (c.text));
        label.setColour (juce::Label::backgroundColourId, juce::Colour (c.back));
        EXPECT_EQ (legibility::unreadable (window).empty(), c.readable) << juce::String::toHexString ((int) c.text);
    }
    // A label covered by a page in front of it shows no text and is not judged.
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    // This is the pair that failed above at about 1.3. If the cover did not count, the label would
    // be reported, so an empty result can only come from the rule for covered texts.
    label.setColour (juce::Label::backgroundColourId, juce::Colour (0xffdedede));
    struct Cover : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    } cover;
    // Added after the label and with the same bounds, the cover hides all of it. The two pictures
    // are then equal and the ratio is 0; with the cover made transparent the text shows again,
    // which is why the label is passed over.
    cover.setBounds (label.getBounds());
    window.addAndMakeVisible (cover);
    EXPECT_TRUE (legibility::unreadable (window).empty());
}

TEST (Legibility, ATextMeantToBeReadThatDrawsNoPixelFails)
{
    juce::Component window;
    window.setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xfff6f6f6));
    window.setSize (240, 40);
    juce::Label label;
    label.setText ("Save", juce::dontSendNotification);
    label.setFont (juce::Font (16.0f));
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    label.setBounds (10, 5, 100, 30);
    window.addAndMakeVisible (label);
    // A picture button whose text is only there for screen readers draws none.
    FXClickButton pictureButton (nullptr, kittest::strip (26, 26, 2));
    // Taking this text away changes no pixel, so the ratio is 0, as for an invisible text. Only
    // writesItsText() tells the two apart.
    pictureButton.setButtonText ("Close");
    pictureButton.setBounds (120, 5, 26, 26);
    window.addAndMakeVisible (pictureButton);
    // The starting point: both widgets pass, so a finding further down can only come from the
    // label's new colours.
    EXPECT_TRUE (legibility::unreadable (window).empty()) << legibility::report (legibility::unreadable (window));

    // Not a pixel of the text shows: a transparent custom colour, with or
    // without a background of the label's own.
    struct Case { const char* what; juce::Colour text, back; };
    // In the first case the label is transparent throughout, but it still takes mouse clicks, as
    // labels do by default, so writesItsText() counts it as meant to be read. In both cases the
    // text stays invisible even with the button in front of it made transparent, and that makes it
    // a finding.
    const Case cases[] = { { "a transparent custom colour", juce::Colours::transparentBlack, juce::Colours::transparentBlack },
                           { "the same on a grey label", juce::Colours::transparentBlack, juce::Colour (0xffdedede) } };
    for (const auto& c : cases)
    {
        label.setColour (juce::Label::textColourId, c.text);
        label.setColour (juce::Label::backgroundColourId, c.back);
        const auto found = legibility::unreadable (window);
        // This must stop the test on failure, since front() on an empty vector is undefined.
        ASSERT_EQ (found.size(), 1u) << c.what;
        // describe() runs after HiddenText has put the text back and writes it between quotes, so
        // the finding can be recognised by the label's words.
        EXPECT_TRUE (found.front().widget.contains ("\"Save\"")) << c.what;
        // An exact comparison is right here: textContrast() returns the literal 0.0 when no pixel
        // differs, not a computed value.
        EXPECT_EQ (found.front().ratio, 0.0) << c.what;
    }
}

TEST (Legibility, ThePictureCheckFindsAFrameOutsideItsStripAndAPictureWiderThanItsWidget)
{
    juce::Component window;
    window.setSize (200, 40);
    // Each widget has exactly the size of one frame of its strip, 20 by 10 here and 84 by 26 for
    // the field, so nothing is cut off before a case spoils it. The strip has four frames, which
    // leaves state 7 without one.
    KVIndexButton index (nullptr, kittest::strip (20, 10, 4), nullptr, 0);
    index.setBounds (0, 0, 20, 10);
    KVTextSlider field (nullptr, kittest::strip (84, 26, 2), nullptr, -1, 1.0);
    field.setBounds (30, 0, 84, 26);
    window.addAndMakeVisible (index);
    window.addAndMakeVisible (field);
    EXPECT_TRUE (picturefit::refused (window).empty()) << picturefit::report (picturefit::refused (window));

    struct Case { const char* what; std::function<void()> spoil; juce::Component* culprit; };
    const Case cases[] = {
        { "a value with no frame", [&] { index.state = 7; }, &index },
        { "a field narrower than its picture", [&] { field.setSize (30, 26); }, &field },
    };
    for (const auto& c : cases)
    {
        // Both widgets are made whole again before each case. Without this the button spoiled by
        // the first case would still be found in the second, and there would be two findings
        // instead of one.
        index.state = 0;
        field.setSize (84, 26);
        c.spoil();
        const auto found = picturefit::refused (window);
        ASSERT_EQ (found.size(), 1u) << c.what;
        // The bounds are read after spoil() has run, so the narrowed field is compared by its new
        // width. The two widgets start at different x positions, so the bounds tell them apart.
        EXPECT_EQ (found.front().bounds, c.culprit->getBounds()) << c.what;
    }
    index.state = 0;
    index.setVisible (false);
    // The same state that was refused above, now on a hidden button. The field gets its full width
    // back so that it cannot add a finding of its own.
    index.state = 7;
    field.setSize (84, 26);
    EXPECT_TRUE (picturefit::refused (window).empty()) << "a hidden widget draws nothing";
}

TEST (Legibility, EveryEditorPageAndTheHeaderCanBeRead)
{
    LegibilityRig rig;
    rig.list().pageName = "main";
    rig.list().animationOff = true;
    // The caller owns the editor that createEditorIfNeeded() returns. Declared after the rig, it
    // is deleted while its processor still lives.
    std::unique_ptr<Kgrt3AudioProcessorEditor> editor (
        dynamic_cast<Kgrt3AudioProcessorEditor*> (rig.fixture.processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    for (const char* page : { "main", "strum", "riff", "tab", "amp" })
    {
        // If the page did not open, the check would judge the page before it under the wrong name,
        // so the test stops here.
        ASSERT_TRUE (editor->showPage (page)) << page;
        // Lets messages still waiting in the queue be handled before the page is painted.
        kittest::runMessages (20);
        expectReadable (*editor, page);
    }
    ASSERT_TRUE (editor->showPage ("fx"));
    auto* fx = dynamic_cast<FXPanelWrapped*> (editor->getCurrentPage());
    ASSERT_NE (fx, nullptr);
    // The effects page shows one unit at a time, so each unit has to be brought up and checked by
    // itself.
    for (const char* unit : { "compressor", "echo", "eq", "reverb" })
    {
        fx->getPanel().showUnit (KVFXPanelV1::unitForName (unit));
        kittest::runMessages (20);
        expectReadable (*editor, unit);
    }
}

TEST (Legibility, EverySettingsPageCanBeRead)
{
    LegibilityRig rig;
    KVSettingsPanelV1 window (rig.fixture.processor.get(), &rig.list(), &rig.fixture.processor->getInstrument(),
                              &rig.fixture.processor->getPluginController());
    const auto pages = KVSettingsPanelV1::pageNames();
    // Keeps the loop from passing without having looked at anything, should the list of names come
    // back empty or short.
    ASSERT_GE (pages.size(), 6);
    for (int i = 0; i < pages.size(); ++i)
    {
        window.showPage (i);
        expectReadable (window, "settings-" + pages[i]);
    }
}

TEST (Legibility, EveryPresetSaveDialogCanBeRead)
{
    LegibilityRig rig;
    {
        // Each dialog lives in a block of its own, so it is gone before the next one is built on
        // the same list.
        GlobalPresetSaveDialog dialog (nullptr, &rig.list(), &rig.fixture.processor->getInstrument());
        expectReadable (dialog, "instrument preset");
    }
    for (auto kind : { compressorPreset, delayPreset, eqPreset, reverbPreset, fxRackPreset, ampPreset })
    {
        FXPresetSaveDialog dialog (nullptr, &rig.list(), kind);
        expectReadable (dialog, "preset kind " + juce::String ((int) kind));
    }
    {
        KVChordFileSaveWindowV1 dialog (rig.list(), rig.manager (chordBankPreset));
        expectReadable (dialog, "chord bank");
    }
    {
        KVSEQPatternSaveWindowV1 dialog (rig.list(), rig.manager (strumPatternPreset), 0, 120, 2, 2);
        expectReadable (dialog, "strum pattern");
    }
    {
        // The riff is declared before the dialog that is given it, so it outlives the dialog.
        KVRiff riff;
        KVRiffSaveWindowV1 dialog (rig.list(), rig.manager (riffPreset), riff, 2, 2, 120);
        expectReadable (dialog, "riff");
    }
}

TEST (Legibility, TheBrowsersLoadWindowsSampleEditorMidiLearningAndAlertsCanBeRead)
{
    // hasDisplay() looks only at the DISPLAY variable, so the test is also skipped on a system
    // that has a screen but does not set it.
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "the windows need a display (the test script starts Xvfb)";
    LegibilityRig rig;
    for (auto kind : { instrumentPreset, compressorPreset, delayPreset, eqPreset, reverbPreset, ampPreset })
    {
        KVPresetLoadingWindow window (nullptr, &rig.list(), kind);
        expectReadable (window, "browser of kind " + juce::String ((int) kind));
    }
    {
        KVChordFileLoadWindowV1 window (rig.list(), rig.manager (chordBankPreset), false);
        expectReadable (window, "chord bank library");
    }
    {
        KVSEQPatternLoadWindowV1 window (rig.list(), rig.manager (strumPatternPreset), false);
        expectReadable (window, "strum pattern library");
    }
    {
        KVRiffLoadWindowV1 window (rig.list(), rig.manager (riffPreset), false);
        expectReadable (window, "riff library");
    }
    {
        KVSampleEditorWindowV1 window (&rig.list(), &rig.fixture.processor->getInstrument());
        expectReadable (window, "sample editor");
    }
    {
        std::unique_ptr<Kgrt3AudioProcessorEditor> editor (
            dynamic_cast<Kgrt3AudioProcessorEditor*> (rig.fixture.processor->createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (editor->showPage ("midi-learn"));
        expectReadable (*editor, "MIDI learning");
    }
    {
        // The MIDI-controller window as a right click opens it, with its title-bar buttons.
        KVKnob knob (nullptr, KVPictures::get ("mainKnob"), &rig.list(), 5, 0.1);
        // The window is built on the knob, so the knob is declared first and is destroyed last.
        KVAutomationWindowV1 window (knob);
        expectReadable (window, "MIDI-controller window");
    }
    {
        bool answered = false;
        // The call returns at once and the box comes up through the message loop. The callback
        // refers to a local variable, so the box has to be answered before this block ends.
        KVAlertWindow::showAsync ("Unsaved chords", "Unsaved changes will be lost. Do you want to proceed?", true, nullptr,
                                  [&answered] (bool) { answered = true; });
        kittest::runMessages (20);
        auto* box = dynamic_cast<KVAlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (box, nullptr);
        expectReadable (*box, "alert box");
        // triggerClick() only posts the click, and the loop below delivers it. The box may be gone
        // after that, so it is not touched again.
        box->cancelButton().triggerClick();
        kittest::runMessages (20);
        EXPECT_TRUE (answered);
    }
    {
        KVAlertWindow::promptAsync (TRANS ("Rename"), TRANS ("RenamePrompt"), "Clean Strat", nullptr, nullptr);
        kittest::runMessages (20);
        auto* box = dynamic_cast<KVAlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (box, nullptr);
        // Without a text field the check would pass on the message and the buttons alone.
        ASSERT_TRUE (box->hasTextField());
        expectReadable (*box, "rename prompt");
        // Closes the prompt, so that no modal box is left over for the tests that follow.
        box->cancelButton().triggerClick();
        kittest::runMessages (20);
    }
}

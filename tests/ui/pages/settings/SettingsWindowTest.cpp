// The settings window and its pages: the System page first, the tabs, and
// every setting written to its key (with its mirror in the parameter list)
// at the moment of the change; a setting that cannot be written is reported.

#include "params/LocalParameters.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVProperty.h"
#include "presets/KVUpdateCheck.h"
#include "support/ProcessorFixture.h"
#include "ui/KitTestSupport.h"
#include "ui/pages/settings/AboutPage.h"
#include "ui/pages/settings/DisplayPage.h"
#include "ui/pages/settings/KVSettingsPanelV1.h"
#include "ui/pages/settings/MidiPage.h"
#include "ui/pages/settings/RifferPage.h"
#include "ui/pages/settings/SamplePage.h"
#include "ui/pages/settings/SystemPage.h"

#include <gtest/gtest.h>

namespace
{
// Builds a real processor and the settings window on top of it, and gathers the keys the window
// fails to write. The constructor body runs after all members exist, so rebuild() can use the
// fixture at once.
struct Settings
{
    Settings() { rebuild(); }

    /** A new window, as the editor builds one at every opening. */
    void rebuild()
    {
        // The old window goes before the new one is built. With the assignment alone, make_unique
        // would construct the second window while the first was still attached to the same
        // processor.
        window.reset();
        window = std::make_unique<KVSettingsPanelV1> (fixture.processor.get(), &list(), &fixture.processor->getInstrument(),
                                                      &fixture.processor->getPluginController());
        // The hook belongs to the window's own writer, so it has to be set again after each
        // rebuild. It captures this, so a Settings object must stay where it was created.
        window->getSettingsWriter().reportFailure = [this] (const juce::String& key) { unwritten.add (key); };
    }

    KNGParameterList& list() { return fixture.processor->getParameterList(); }
    // Reads the value back through the writer's static read and not from a widget, so the tests
    // compare what was stored with what the page shows.
    static juce::String stored (const juce::String& key) { return KVSettingsWriter::read (key); }

    /** Flips a toggle as a click does. */
    static void click (juce::Button& b) { b.setToggleState (! b.getToggleState(), juce::sendNotificationSync); }

    // Declared before the window so that it is destroyed after it: the window is built from raw
    // pointers into this processor.
    ProcessorFixture fixture;
    std::unique_ptr<KVSettingsPanelV1> window;
    juce::StringArray unwritten;
};

// Collects the selected ids in box order so that a whole row can be compared in one expectation. A
// box with nothing selected gives 0, which matches none of the expected ids 1 to 6.
std::array<int, 6> channelIds (MidiPage& page)
{
    std::array<int, 6> ids {};
    for (int k = 0; k < 6; ++k)
        ids[(size_t) k] = page.getChannelBox (k).getSelectedId();
    return ids;
}
} // namespace

TEST (SettingsWindow, OpensOnTheSystemPageAndTheTabsShowOnePageAtATime)
{
    Settings s;
    auto& w = *s.window;
    EXPECT_EQ (w.getWidth(), 620);
    EXPECT_EQ (w.getHeight(), 605);
    EXPECT_EQ (w.getCurrentPage(), &w.getPage (KVSettingsPanelV1::systemTabIndex));
    for (int i = 0; i < KVSettingsPanelV1::numPages; ++i)
    {
        // The synchronous notification makes the page change finish before the next lines count
        // the visible pages.
        w.getTab (i).setToggleState (true, juce::sendNotificationSync);
        int visible = 0;
        for (int p = 0; p < KVSettingsPanelV1::numPages; ++p)
            visible += w.getPage (p).isVisible() ? 1 : 0;
        EXPECT_EQ (visible, 1);
        EXPECT_TRUE (w.getPage (i).isVisible());
        // Tabs stand 47 pixels apart, so tab 2 starts at 129 + 94 = 223.
        EXPECT_EQ (w.getTab (i).getBounds(), juce::Rectangle<int> (129 + 47 * i, 22, 27, 27));
        // Page 0 is 30 pixels taller than the others: it ends at 60 + 523 = 583, the others at
        // 553, all inside the window's height of 605. The margins are equal, since 11 + 598 leaves
        // 11 of the 620 pixels.
        EXPECT_EQ (w.getPage (i).getBounds(), juce::Rectangle<int> (11, 60, 598, i == 0 ? 523 : 493));
    }
}

TEST (SettingsWindow, TheCloseButtonHidesTheWindowAndTellsItsOwner)
{
    Settings s;
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
        int changes = 0;
    } owner;
    s.window->addChangeListener (&owner);
    s.window->setVisible (true);
    s.window->buttonClicked (&s.window->getCloseButton());
    EXPECT_FALSE (s.window->isVisible());
    // Change messages are delivered through the message loop, so the count is only meaningful
    // after it has run.
    kittest::runMessages (50);
    EXPECT_EQ (owner.changes, 1);
    // The broadcaster keeps a plain pointer to its listener, and owner is destroyed before s, so
    // it has to be taken off the list first.
    s.window->removeChangeListener (&owner);
}

// Drives nine toggles through one table. Each is flipped twice, so both states are checked
// whatever the stored start value was, and the toggle ends where it began.
TEST (SettingsWindow, EveryToggleWritesItsKeyAndItsMirror)
{
    Settings s;
    auto& l = s.list();
    auto& midi = s.window->getMidiPage();
    auto& riff = s.window->getRifferPage();
    auto& display = s.window->getDisplayPage();
    struct Case
    {
        const char* key;
        juce::Button* button;
        // May be empty: GLEnabled is checked by its stored key alone.
        std::function<bool()> mirror;
        bool inverted;   // the "Disable" toggles write the opposite
    };
    const Case cases[] = {
        { "midiOut", &midi.getMidiOutButton(), [&] { return l.midiOutEnabled; }, false },
        { "midiGuitarMode", &midi.getGuitarModeButton(), [&] { return (bool) l.midiGuitarMode; }, false },
        { "riffDoesExportHum", &riff.getExportHumButton(), [&] { return l.riffExportHum; }, false },
        { "riffDoesExportStrF", &riff.getExportStrFButton(), [&] { return l.riffExportStrumF; }, false },
        { "riffAutoScroll", &riff.getAutoScrollButton(), [&] { return l.riffAutoScroll; }, false },
        { "DlgAlwaysOnTop", &display.getOnTopButton(), [&] { return l.dialogsOnTop; }, false },
        { "AnimationEnabled", &display.getDisableAniButton(), [&] { return l.animationOff; }, true },
        { "TooltipEnabled", &display.getDisableTtButton(), [&] { return l.tooltipsOff; }, true },
        { "GLEnabled", &display.getDisableGLButton(), nullptr, true },
    };
    for (const auto& c : cases)
        for (int round = 0; round < 2; ++round)
        {
            Settings::click (*c.button);
            const bool on = c.button->getToggleState();
            // The comparison works as an exclusive or. DlgAlwaysOnTop switched on gives true !=
            // false, so "true"; the button for AnimationEnabled switched on gives true != true, so
            // "false".
            EXPECT_EQ (Settings::stored (c.key), (on != c.inverted) ? "true" : "false") << c.key;
            // The mirror is compared with the button itself, without the inversion: animationOff
            // and tooltipsOff have the same sense as their "Disable" toggles, while the stored
            // keys have the opposite one.
            if (c.mirror)
                EXPECT_EQ (c.mirror(), on) << c.key;
        }
    EXPECT_TRUE (s.unwritten.isEmpty());
}

TEST (SettingsWindow, TheOnTopToggleActsOnTheWindowAtOnce)
{
    Settings s;
    auto& onTop = s.window->getDisplayPage().getOnTopButton();
    onTop.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (s.window->isAlwaysOnTop());
    onTop.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (s.window->isAlwaysOnTop());
}

TEST (SettingsWindow, InvertingTheChannelsReversesThemAndWritesEveryStringsKey)
{
    Settings s;
    auto& midi = s.window->getMidiPage();
    // Starts from the descending order 6 to 1, so the reversed result is the plain ascending row.
    for (int k = 0; k < 6; ++k)
        midi.getChannelBox (k).setSelectedId (6 - k, juce::sendNotificationSync);
    EXPECT_EQ (channelIds (midi), (std::array<int, 6> { 6, 5, 4, 3, 2, 1 }));

    midi.buttonClicked (&midi.getInvertButton());
    EXPECT_EQ (channelIds (midi), (std::array<int, 6> { 1, 2, 3, 4, 5, 6 }));
    for (int k = 0; k < 6; ++k)
    {
        // Boxes and keys count in opposite directions: box 0 holds 1 and writes
        // midiGuitarChannel6, box 5 holds 6 and writes midiGuitarChannel1.
        EXPECT_EQ (Settings::stored ("midiGuitarChannel" + juce::String (6 - k)), juce::String (k + 1));
        // The list keeps channels from zero, so id 1 in box 0 becomes 0.
        EXPECT_EQ (s.list().midiGuitarChannels[(size_t) k], k);
    }
}

TEST (SettingsWindow, ClickingTheActiveExportModeSwitchesToTheOther)
{
    Settings s;
    auto& midi = s.window->getMidiPage();
    auto& channel = midi.getExportModeButton (0);
    auto& keys = midi.getExportModeButton (1);
    // The mode at the start depends on what is stored. Clicking without this check could hit an
    // active button, which would switch to the other mode.
    if (! channel.getToggleState())
        Settings::click (channel);
    // Stops the test here if the channel mode is not active, because the next click is meant to
    // land on the active button.
    ASSERT_EQ (Settings::stored ("midiExportMode"), "channel");
    EXPECT_EQ (s.list().midiExportMode, 0);
    EXPECT_TRUE (s.list().riffer->channelExportMode);

    Settings::click (channel);   // the active one: it turns off, key switches turn on
    EXPECT_FALSE (channel.getToggleState());
    EXPECT_TRUE (keys.getToggleState());
    EXPECT_EQ (Settings::stored ("midiExportMode"), "strman");
    // One click has to move four things together: the stored text, the mode index, the flag in the
    // list and the riffer's own flag.
    EXPECT_EQ (s.list().midiExportMode, 1);
    EXPECT_FALSE (s.list().midiExportByChannel);
    EXPECT_FALSE (s.list().riffer->channelExportMode);
}

TEST (SettingsWindow, TheBoxesWriteTheirTextsAndSetTheirIndexes)
{
    Settings s;
    auto& riff = s.window->getRifferPage();
    auto& display = s.window->getDisplayPage();
    riff.getNoteDisplayBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (Settings::stored ("riffNoteDisp"), "Pitch & Fret");
    // The index counts from zero, so id 3 is stored as 2, whereas the key holds the item's text.
    EXPECT_EQ (s.list().riffNoteDisplay, 2);

    // The skin number equals the box id, with no shift by one as in the note display. The ids
    // differ from row to row, since selecting the id already shown would send no change.
    const struct { int id; const char* name; int skin; } skins[] = { { 3, "Dark Keys", 3 }, { 2, "Seaboard Keys", 2 },
                                                                      { 1, "Control Keys", 1 } };
    for (const auto& c : skins)
    {
        display.getSkinBox().setSelectedId (c.id, juce::sendNotificationSync);
        EXPECT_EQ (Settings::stored ("KBSkin"), c.name);
        EXPECT_EQ (s.list().keyboardSkin, c.skin);
    }
    EXPECT_EQ (riff.getMetronomeBox().getNumItems(), 1);
    EXPECT_EQ (riff.getMetronomeBox().getItemText (0), "Slap");
}

TEST (SettingsWindow, ASettingThatCannotBeWrittenIsReported)
{
    Settings s;
    const auto file = KVProperty::getSettingsFile ("info", LocalAppInfo::getInstance().getAppName());
    // The file is removed after the window is built, so it is the click that meets the failure. If
    // the deletion itself fails, the rest would prove nothing.
    ASSERT_TRUE (file.deleteFile());
    auto& out = s.window->getMidiPage().getMidiOutButton();
    Settings::click (out);
    // The whole list is compared, so a second report or another key would fail too.
    EXPECT_EQ (s.unwritten, juce::StringArray { "midiOut" });
    EXPECT_EQ (s.list().midiOutEnabled, out.getToggleState()) << "the instance still follows the change";
    EXPECT_TRUE (KVSettingsWriter::failureText ("midiOut").contains ("midiOut"));
}

TEST (SettingsWindow, BoundTogglesSendPlusOrMinusOne)
{
    Settings s;
    auto& system = s.window->getSystemPage();
    auto& sample = s.window->getSamplePage();
    struct Case { juce::Button* button; int id; };
    const Case cases[] = { { &system.getPolyBendButton(), 312 }, { &system.getPedalNoiseButton(), 319 },
                           { &system.getAutoModButton(), 316 },  { &sample.getCyclePlusButton(), 318 },
                           { &s.window->getMidiPage().getAutoOffVelButton(), 417 } };
    for (const auto& c : cases)
        for (int round = 0; round < 2; ++round)
        {
            Settings::click (*c.button);
            // The threshold of 0.5 reads 1 as on, and both 0 and -1 as off, so the check holds
            // whichever value stands for off.
            EXPECT_EQ (s.list().getParameter (c.id) > 0.5f, c.button->getToggleState()) << c.id;
        }
}

TEST (SettingsWindow, CycleModeButtonsSendTheirValueAndFollowTheParameter)
{
    Settings s;
    auto& sample = s.window->getSamplePage();
    // The second 1 selects a button that is already on: the parameter has to stay at 1.
    for (int i : { 2, 0, 1, 1 })
    {
        sample.getCycleModeButton (i).setToggleState (true, juce::sendNotificationSync);
        EXPECT_EQ ((int) s.list().getParameter (317), i);
    }
}

TEST (SettingsWindow, TheSystemPageShowsMemoryWithTwoDecimalsAndLocksMaxVoicesWhileNotesSound)
{
    EXPECT_EQ (SystemPage::memoryText (300.25 + 12.25), "312.50MB");
    EXPECT_EQ (SystemPage::memoryText (0.0), "0.00MB");

    Settings s;
    auto& system = s.window->getSystemPage();
    auto& instrument = s.fixture.processor->getInstrument();
    // The voice count is set by hand and the timer callback called directly, so the page updates
    // without any note being played or any waiting.
    instrument.activeVoiceCount = 3;
    system.timerCallback();
    EXPECT_EQ (system.getVoicesLabel().getText(), "3");
    EXPECT_FALSE (system.getMaxVoicesSlider().isEnabled());
    // While voices sound, the text shows dashes in place of a number; the second half of the test
    // checks that the number returns once the count is 0.
    EXPECT_EQ (system.getMaxVoicesText().valueText(), "--");
    instrument.activeVoiceCount = 0;
    system.timerCallback();
    EXPECT_TRUE (system.getMaxVoicesSlider().isEnabled());
    EXPECT_NE (system.getMaxVoicesText().valueText(), "--");
    EXPECT_TRUE (system.getMemoryLabel().getText().endsWith ("MB"));
}

TEST (SettingsWindow, LinksOpenOnlyWebAddressesAndTheUpdateNoticeNeverWaits)
{
    const struct { const char* url; bool web; } cases[] = {
        { "https://korvane.example/", true },   { "http://korvane.example/a?b=c", true },
        { "file:///etc/passwd", false },        { "javascript:alert(1)", false },
        { "https://korvane.example/ x", false }, { "https://korvane.example/$(reboot);x", true },
        { "", false },                          { "ftp://korvane.example/", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (AboutPage::isWebAddress (c.url), c.web) << c.url;
    EXPECT_FALSE (AboutPage::openAddress ("file:///etc/passwd"));

    Settings s;
    KVProperty::setKey ("info", LocalAppInfo::getInstance().getAppName(), "UpdateServer", "updates.korvane.example");
    for (const char* reply : { "9.9.9", "3.5.0" })
    {
        const bool newer = juce::String (reply) != "3.5.0";
        // The state of the check is static and outlives a window. It is reset first, then the fake
        // fetch is set, and only then is the window rebuilt, so that the new window meets this
        // round's reply.
        KVUpdateCheck::resetForTesting();
        KVUpdateCheck::setFetchFunction ([reply] (const juce::URL&, juce::String& text) { text = reply; return true; });
        s.rebuild();
        auto& about = s.window->getAboutPage();
        juce::StringArray opened;
        // Records the address in place of opening a browser, and returns true as a successful
        // opening would.
        about.openLink = [&] (const juce::String& url) { opened.add (url); return true; };
        ASSERT_TRUE (KVUpdateCheck::waitUntilFinished (2000));
        about.showUpdateState();
        EXPECT_EQ (about.getUpgradeButton().getButtonText(), TRANS (newer ? "NeedUpdate" : "AlreadyUpdate"));
        // triggerClick() posts the click, so the message loop has to run before the recorded
        // addresses are compared.
        about.getUpgradeButton().triggerClick();
        kittest::runMessages (50);
        EXPECT_EQ (opened, newer ? juce::StringArray { AboutPage::updateAddress } : juce::StringArray()) << reply;
        about.buttonClicked (&about.getLinkButton (0));
        // The link adds one address to what the upgrade button opened: 1 + 1 = 2 with a newer
        // version, 0 + 1 = 1 without.
        EXPECT_EQ (opened.size(), newer ? 2 : 1);
        EXPECT_EQ (opened[opened.size() - 1], AboutPage::linkAddresses[0]);
    }
    // Both are static, so they are put back here to keep the fake reply out of later tests.
    KVUpdateCheck::setFetchFunction (nullptr);
    KVUpdateCheck::resetForTesting();
}

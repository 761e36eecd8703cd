/*
 * Drives the tab page against a real processor and checks its layout, its controls, file loading,
 * conversions and what it paints. The TabPage fixture wires the page to a parameter list, a tab
 * player and a recording controller, so a test can act on a control and then read parameters,
 * player state or posted messages. Most handlers are called directly, after setting the control
 * without a notification, which makes them run once and at once. Page and viewer do not follow a
 * song handed straight to the player, so the fixture's setSong refreshes both. Tests of the Load
 * folder share one settings file on disk.
 */
#include "params/LocalParameters.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVProperty.h"
#include "support/ProcessorFixture.h"
#include "support/TestFolders.h"
#include "tab/KVTabPlayerV1.h"
#include "tab/KVTabSongForm.h"
#include "ui/KitTestSupport.h"
#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/FXComboBox.h"
#include "ui/foundation/FXStateButton.h"
#include "ui/foundation/KVLabel.h"
#include "ui/foundation/KVPictures.h"
#include "ui/foundation/KVPopUpClickButtonV1.h"
#include "ui/foundation/KVTextSlider.h"
#include "ui/pages/editor/KVTab.h"
#include "ui/pages/editor/KVTabPanelV1.h"
#include "ui/pages/editor/KVTabViewer.h"
#include "ui/pages/RecordingController.h"
#include "ui/pages/TabSongBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Tab files come from the guitarpro folder of the test data, so a missing file shows up as a
// failed load in the test that asked for it.
juce::File testTab (const char* name) { return TestFolders::getTestDataDir().getChildFile ("guitarpro").getChildFile (name); }

/** The tab page on a real processor's parameter list and tab player; what
    the page posts for the audio thread is kept by a recording controller. */
struct TabPage
{
    /** ownPlayer: a tab player of the page's own that starts without a song
        (the processor's has loaded the welcome tab). */
    explicit TabPage (bool ownPlayer = false)
    {
        // The player has to exist before the page is built, because player() picks it by testing
        // this pointer and the page is handed the result in its constructor.
        if (ownPlayer)
            emptyPlayer = std::make_unique<KVTabPlayer> (nullptr, nullptr);
        page = std::make_unique<KVTabPanelV1> (KVPictures::get ("tabPageBackground"), player(), fixture.processor.get(),
                                               &list(), &controller, nullptr);
        // Failures are gathered as "title: message" strings, so a test can compare the exact
        // wording or check that nothing was reported.
        page->reportLoadFailure = [this] (const juce::String& title, const juce::String& message)
        {
            failures.add (title + ": " + message);
        };
        page->showRiffPage = [this] { ++riffPageShown; };
        page->showStrumPage = [this] { ++strumPageShown; };
    }

    KNGParameterList& list() { return fixture.processor->getParameterList(); }
    // Tests without a player of their own share the one in the parameter list, which is also the
    // one that the processor's playback moves.
    KVTabPlayer& player() { return emptyPlayer != nullptr ? *emptyPlayer : *list().tabPlayer; }

    // Takes ownership of the song. The two refresh calls come after the player has accepted it,
    // since page and viewer read from the player. A failed ASSERT leaves just this helper, not the
    // calling test, although the test is still marked as failed.
    void setSong (std::unique_ptr<KVTabSong> song)
    {
        ASSERT_TRUE (player().setSong (std::move (song)));
        page->songLoaded();
        page->getViewer().trackSelected();
    }

    juce::StringArray trackItems()
    {
        juce::StringArray items;
        auto& box = page->getTrackBox();
        // Item text goes by index but the enabled state goes by item id, hence the lookup through
        // getItemId. An item that cannot be chosen gets " (off)" added, so one string list covers
        // both text and state.
        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i) + (box.isItemEnabled (box.getItemId (i)) ? "" : " (off)"));
        return items;
    }

    // Declaration order matters: members are destroyed in reverse, so the page goes before the
    // controller, the player and the processor it was given.
    ProcessorFixture fixture;
    std::unique_ptr<KVTabPlayer> emptyPlayer;
    RecordingController controller;
    std::unique_ptr<KVTabPanelV1> page;
    juce::StringArray failures;
    int riffPageShown = 0;
    int strumPageShown = 0;
};
} // namespace

TEST (TabPage, ControlsSitInOneRowAboveTheBottom)
{
    TabPage t;
    EXPECT_EQ (t.page->getBounds(), juce::Rectangle<int> (0, 0, 1250, 290));
    EXPECT_EQ (t.page->getViewer().getBounds(), juce::Rectangle<int> (97, 63, 1050, 171));
    // The square buttons are 26 pixels wide and sit at a pitch of 36. Between the first navigation
    // button at 516 and play at 624 there is thus room for two more, and the same again between
    // play and the last one at 732. The row ends at y 281, inside the page height of 290.
    const std::pair<juce::Component*, juce::Rectangle<int>> cases[] = {
        { &t.page->getTrackBox(), { 278, 255, 120, 26 } },
        { &t.page->getLoadButton(), { 444, 255, 26, 26 } },
        { &t.page->getReloadButton(), { 480, 255, 26, 26 } },
        { &t.page->getNavigationButton (0), { 516, 255, 26, 26 } },
        { &t.page->getPlayButton(), { 624, 255, 26, 26 } },
        { &t.page->getNavigationButton (5), { 732, 255, 26, 26 } },
        { &t.page->getHostPlaybackButton(), { 804, 255, 26, 26 } },
        { &t.page->getSyncButton(), { 840, 255, 26, 26 } },
        { &t.page->getToRiffButton(), { 876, 255, 26, 26 } },
        { &t.page->getToPatternButton(), { 912, 255, 26, 26 } },
        { &t.page->getStrumTimeProportion(), { 1072, 255, 60, 26 } },
        { &t.page->getFixedByStrumButton(), { 1142, 255, 26, 26 } },
    };
    for (const auto& [component, bounds] : cases)
        EXPECT_EQ (component->getBounds(), bounds);
}

TEST (TabPage, WithoutASongPlayAndTheConversionsAreOffAndNavigationPostsNothing)
{
    TabPage t (true);
    ASSERT_FALSE (t.player().hasSong());
    EXPECT_FALSE (t.page->getPlayButton().isEnabled());
    EXPECT_FALSE (t.page->getToRiffButton().isEnabled());
    EXPECT_FALSE (t.page->getToPatternButton().isEnabled());
    EXPECT_FALSE (t.page->getTrackBox().isEnabled());
    EXPECT_TRUE (t.page->getLoadButton().isEnabled());
    // The handler is called directly, which a disabled button would not prevent, so it is the
    // page's own handling that must post nothing when there is no song.
    for (int i = 0; i < 6; ++i)
        t.page->buttonClicked (&t.page->getNavigationButton (i));
    EXPECT_TRUE (t.controller.takeMessages().empty());
}

TEST (TabPage, TheTrackBoxListsEveryTrackAndDisablesTheUnplayable)
{
    TabPage t;
    // The second argument lists unplayable tracks by zero-based index, so { 1 } turns off the item
    // that reads "2".
    t.setSong (tabsongs::song (4, { 1 }));
    EXPECT_EQ (t.trackItems(), juce::StringArray ({ "1", "2 (off)", "3", "4" }));
    EXPECT_EQ (t.page->getTrackBox().getText(), "Track 1");
    EXPECT_TRUE (t.page->getTrackBox().isEnabled());
    EXPECT_TRUE (t.page->getPlayButton().isEnabled());

    // Item ids start at 1 while the track parameter, 412, starts at 0: id 3 gives parameter value
    // 2 and track index 2. The list shows bare numbers, but the closed box reads "Track 3".
    t.page->getTrackBox().setSelectedId (3, juce::dontSendNotification);
    t.page->comboBoxChanged (&t.page->getTrackBox());
    EXPECT_EQ (t.list().getParameter (412), 2.0f);
    EXPECT_EQ (t.player().currentTrackIndex, 2);
    EXPECT_EQ (t.page->getTrackBox().getText(), "Track 3");
    // Addresses are compared, so the score must point at the track inside the player's song, not
    // at a copy. Replacing the song therefore means that the viewer has to be given its track
    // again.
    EXPECT_EQ (t.page->getViewer().getScore().track, &t.player().song->tracks[2]);
}

TEST (TabPage, ASongOfMoreThanSixteenTracksListsThemAllWithoutReadingPastATable)
{
    TabPage t;
    t.setSong (tabsongs::song (20, { 17 }));
    const auto items = t.trackItems();
    ASSERT_EQ (items.size(), 20);
    EXPECT_EQ (items[15], "16");
    // The track parameter ranges over the song's tracks: every playable one
    // can be chosen, the unplayable one cannot.
    EXPECT_EQ (items[16], "17");
    EXPECT_EQ (items[17], "18 (off)");
    EXPECT_EQ (items[19], "20");
    // The result has one entry for each track of the song, not a fixed sixteen, and is indexed
    // from 0 like the builder's list of unplayable tracks.
    const auto playable = KVTabPanelV1::playableTracks (*t.player().song);
    ASSERT_EQ (playable.size(), 20u);
    EXPECT_FALSE (playable[17]);
    EXPECT_TRUE (playable[19]);
}

TEST (TabPage, TransportAndNavigationPostTheirMessages)
{
    TabPage t;
    t.setSong (tabsongs::song (1));
    auto& play = t.page->getPlayButton();
    // A user's click flips the toggle before the handler runs, so the test sets the state first.
    // Switched on, the button posts 18; switched off, it posts 19. Navigation buttons 0 to 5 then
    // post 21 to 26 in order.
    play.setToggleState (true, juce::dontSendNotification);
    t.page->buttonClicked (&play);
    play.setToggleState (false, juce::dontSendNotification);
    t.page->buttonClicked (&play);
    for (int i = 0; i < 6; ++i)
        t.page->buttonClicked (&t.page->getNavigationButton (i));
    std::vector<int> types;
    for (const auto& m : t.controller.takeMessages())
        types.push_back (m.type);
    EXPECT_EQ (types, (std::vector<int> { 18, 19, 21, 22, 23, 24, 25, 26 }));
    EXPECT_EQ (t.list().getParameter (410), 0.0f) << "the page never sets the play parameter itself";
}

TEST (TabPage, HostPlaybackDisablesSyncAndFixedByStrumHidesTheStrumTime)
{
    TabPage t;
    auto& host = t.page->getHostPlaybackButton();
    // Parameter 411 carries host playback. While it is on the sync button is disabled, and it must
    // come back when host playback is switched off again.
    host.setToggleState (true, juce::dontSendNotification);
    t.page->buttonClicked (&host);
    EXPECT_EQ (t.list().getParameter (411), 1.0f);
    EXPECT_FALSE (t.page->getSyncButton().isEnabled());
    host.setToggleState (false, juce::dontSendNotification);
    t.page->buttonClicked (&host);
    EXPECT_TRUE (t.page->getSyncButton().isEnabled());

    auto& fixed = t.page->getFixedByStrumButton();
    fixed.setToggleState (true, juce::dontSendNotification);
    t.page->buttonClicked (&fixed);
    EXPECT_EQ (t.list().getParameter (59), 1.0f);
    EXPECT_EQ (t.page->getStrumTimeProportion().valueText(), "--");

    // Built while it is on, the page hides the value at once.
    TabPage again;
    // The fixture has already built a page with the parameter off, so the parameter is set first
    // and a second page is then built in its place. That way the constructor, not a click, has to
    // hide the value.
    again.fixture.processor->setParameterFromGUI (59, 1.0f, nullptr);
    again.page = std::make_unique<KVTabPanelV1> (juce::Image(), again.player(), again.fixture.processor.get(),
                                                 &again.list(), &again.controller, nullptr);
    EXPECT_EQ (again.page->getStrumTimeProportion().valueText(), "--");
}

TEST (TabPage, LoadingAFileSetsTheTabPathAndRemembersItsFolder)
{
    TabPage t;
    const auto file = testTab ("Effects.gp5");
    ASSERT_TRUE (file.existsAsFile());
    ASSERT_TRUE (t.page->loadChosenFile (file));
    // Two things are stored in two places: the parameter list keeps the full path of the file, and
    // the settings keep just its folder, which the next load dialog starts from.
    EXPECT_EQ (t.list().getTabPath(), file.getFullPathName());
    EXPECT_EQ (KVProperty::readKey ("info", "KGRT", "TabPath").toString(), file.getParentDirectory().getFullPathName());
    EXPECT_EQ (KVTabPanelV1::startFolderForLoad(), file.getParentDirectory());
    EXPECT_TRUE (t.page->getToRiffButton().isEnabled());
    EXPECT_TRUE (t.failures.isEmpty());
    EXPECT_NE (t.page->getViewer().getScore().track, nullptr);
}

TEST (TabPage, AFailedLoadSaysSoAndChangesNothing)
{
    TabPage t;
    const auto good = testTab ("Effects.gp5");
    ASSERT_TRUE (t.page->loadChosenFile (good));
    // The song's address is noted so that the test can tell an untouched song from an equal one
    // that was loaded again.
    const auto* song = t.player().song;
    const auto title = t.page->getViewer().getTitleLabel().getText();

    // The bad file lies in a folder of its own. If a failed load stored its folder, the settings
    // would differ from the good file's folder and the check below would catch it.
    const auto junk = TestFolders::getRoot().getChildFile ("elsewhere").getChildFile ("junk.gp5");
    junk.getParentDirectory().createDirectory();
    junk.replaceWithText ("not a tab");
    EXPECT_FALSE (t.page->loadChosenFile (junk));
    EXPECT_EQ (t.failures, juce::StringArray ("Open Tab Failed: Please convert tab to an alternative format and try again."));
    EXPECT_EQ (t.player().song, song);
    EXPECT_EQ (t.list().getTabPath(), good.getFullPathName());
    EXPECT_EQ (KVProperty::readKey ("info", "KGRT", "TabPath").toString(), good.getParentDirectory().getFullPathName());
    EXPECT_EQ (t.page->getViewer().getTitleLabel().getText(), title);
}

TEST (TabPage, TheLoadDialogStartsInTheTabFolderUnlessAFolderWasStored)
{
    const juce::File tabFolder (LocalAppInfo::getInstance().getTabPath());
    const auto settings = KVProperty::getSettingsFile ("info", "KGRT");
    const auto existing = TestFolders::getRoot().getChildFile ("songs");
    existing.createDirectory();

    // A settings file that holds other keys but no tab folder.
    auto writeSettings = [&] { settings.getParentDirectory().createDirectory();
                               settings.replaceWithText ("<plist><dict><key>GLEnabled</key><string>true</string></dict></plist>"); };
    // Each case sets up the settings file from scratch, so the order of the cases does not matter.
    // "FileNotFound" is what readKey gives for a key that is absent, so that text, even if really
    // stored, has to count as no folder. A stored folder that no longer exists also falls back to
    // the tab folder.
    struct Case { const char* name; std::function<void()> arrange; juce::File expected; } cases[] = {
        { "settings file missing", [&] { settings.deleteFile(); }, tabFolder },
        { "key missing", [&] { writeSettings(); }, tabFolder },
        { "sentinel stored as text", [&] { writeSettings(); KVProperty::setKey ("info", "KGRT", "TabPath", "FileNotFound"); }, tabFolder },
        { "folder gone", [&] { writeSettings(); KVProperty::setKey ("info", "KGRT", "TabPath", existing.getFullPathName() + "/gone"); }, tabFolder },
        { "folder stored", [&] { writeSettings(); KVProperty::setKey ("info", "KGRT", "TabPath", existing.getFullPathName()); }, existing },
    };
    // The settings file is shared with other tests, so its content is saved here and put back at
    // the end, or the file is deleted if there was none. The loop uses EXPECT and not ASSERT, so
    // that a failing case cannot skip the restoring.
    const bool hadSettings = settings.existsAsFile();
    const auto original = settings.loadFileAsString();
    for (const auto& c : cases)
    {
        c.arrange();
        EXPECT_EQ (KVTabPanelV1::startFolderForLoad().getFullPathName(), c.expected.getFullPathName())
            << c.name << ": " << KVProperty::readKey ("info", "KGRT", "TabPath").toString();
    }
    if (hadSettings)
        settings.replaceWithText (original);
    else
        settings.deleteFile();
}

TEST (TabPage, ReloadKeepsTheTrackAndTheMeasure)
{
    TabPage t;
    ASSERT_TRUE (t.page->loadChosenFile (testTab ("Effects.gp5")));
    // The search starts at measure 1 and wants at least two beats. The cursor can then stand on a
    // second beat away from the start of the song, and a reload that simply went back to the
    // beginning, or kept the beat, would be noticed.
    int measure = 1;
    while (measure < t.player().getNumMeasures() && t.player().getNumBeats (measure) < 2)
        ++measure;
    // Guards against a search that ran off the end, where no measure had two beats.
    ASSERT_LT (measure, t.player().getNumMeasures());
    ASSERT_TRUE (t.player().jumpToBeat (measure, 1));
    ASSERT_TRUE (t.page->reload());
    EXPECT_EQ (KVTab::cursorMeasureOf (t.player()), measure);
    EXPECT_EQ (t.player().beatIndex, 0) << "on the measure's first beat";
    EXPECT_TRUE (t.failures.isEmpty());
}

TEST (TabPage, ReloadKeepsThePassThroughTheRepeats)
{
    // The song plays into a measure's second pass and stops there: a reload
    // stays in that pass, so playing on takes the repeat's way out instead
    // of playing the repeat again.
    TabPage t;
    ASSERT_TRUE (t.page->loadChosenFile (testTab ("Repeat.gp5")));
    const auto order = KVTabSongForm::of (*t.player().song).order;
    int second = -1;
    // Finds the first play-order entry whose measure has already occurred. The search covers just
    // the entries before e, and a result of begin() + e means not found. For an order of 0, 1, 0,
    // 1 the answer is 2.
    for (int e = 1; e < (int) order.size() && second < 0; ++e)
        if (std::find (order.begin(), order.begin() + e, order[(size_t) e]) != order.begin() + e)
            second = e;
    ASSERT_GT (second, 0) << "the song repeats a measure";

    t.fixture.prepare (44100.0, 512);
    t.list().setParameter (410, 1.0f);   // play
    // Playback has to run through the processor for the pass to be reached as in real use. The
    // limit of 20000 blocks of 512 samples is about 232 seconds at 44.1 kHz; it stops the loop if
    // the pass never comes, and the ASSERT after it reports that.
    for (int block = 0; block < 20000 && t.player().lastOrderIndex < second; ++block)
        t.fixture.process (512);
    ASSERT_EQ (t.player().lastOrderIndex, second);
    t.list().setParameter (410, 0.0f);   // stop in the second pass
    ASSERT_EQ (KVTab::cursorMeasureOf (t.player()), order[(size_t) second]);

    ASSERT_TRUE (t.page->reload());
    EXPECT_EQ (KVTab::cursorMeasureOf (t.player()), order[(size_t) second]);
    // The measure alone cannot tell the first pass from the second, since both play the same one.
    // The position in the play order can.
    EXPECT_EQ (t.player().orderIndex, second) << "the same pass";
    EXPECT_TRUE (t.failures.isEmpty());
}

TEST (TabPage, TheViewerShowsTheSongsTextsWithoutTheirPrefix)
{
    TabPage t;
    auto song = tabsongs::song (1);
    song->tracks[0].capo = 3;
    t.setSong (std::move (song));
    auto& v = t.page->getViewer();
    EXPECT_EQ (v.getTitleLabel().getText(), "Intro");
    EXPECT_EQ (v.getTabberLabel().getText(), "Tab by Ann");
    EXPECT_EQ (v.getTempoLabel().getText(), "Tempo = 96");
    EXPECT_EQ (v.getCapoLabel().getText(), "Capo = 3");

    auto plain = tabsongs::song (1);
    // The literal is split after \x06 because a hex escape takes in all the hex digits that
    // follow, and C, a and f are hex digits. The bytes c3 a9 are the UTF-8 form of an accented e.
    plain->title = juce::String::fromUTF8 ("\x06" "Caf\xc3\xa9");
    plain->tabAuthor = {};
    t.setSong (std::move (plain));
    EXPECT_EQ (v.getTitleLabel().getText(), "");
    EXPECT_EQ (v.getTabberLabel().getText(), "") << "no tabber: not \"Tab by \" alone";
    EXPECT_EQ (v.getCapoLabel().getText(), "");
}

TEST (TabPage, TheHeaderLineReadsAtTheLabelsTextSize)
{
    // The capo, tabber and tempo texts fill most of the 20-pixel header line:
    // from the top of "T" to the foot of "p" they span more than 10 pixels.
    TabPage t;
    auto song = tabsongs::song (1);
    song->tracks[0].capo = 3;
    t.setSong (std::move (song));
    auto& v = t.page->getViewer();
    for (auto* label : { &v.getTempoLabel(), &v.getTabberLabel(), &v.getCapoLabel() })
    {
        const auto image = kittest::paint (*label);
        // The starting values make a label without ink fail: top stays at the image height and
        // bottom at -1, so the computed span is not positive. Pixels count when they are mostly
        // opaque and dark in red, which leaves out faint edges of the letters.
        int top = image.getHeight(), bottom = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 128 && image.getPixelAt (x, y).getRed() < 0x80)
                {
                    top = juce::jmin (top, y);
                    bottom = juce::jmax (bottom, y);
                }
        EXPECT_GT (bottom - top + 1, 10) << label->getText();
    }
}

TEST (TabPage, TheViewCentresTheCursorBeat)
{
    // Half the view width, 525, is taken from the beat's x. For 300 that would be -225, so the
    // view stays at 0; for 2000 it gives 1475.
    EXPECT_EQ (KVTabViewer::centredViewX (300, 1050), 0);
    EXPECT_EQ (KVTabViewer::centredViewX (2000, 1050), 1475);
}

TEST (TabPage, DroppedFilesLoadWhenTheirNameSaysTab)
{
    // The whole path is matched as text and case counts: a folder named a.gp3 is enough to accept
    // a .txt file, while an upper-case GP5 is turned down.
    struct Case { const char* path; bool interested; } cases[] = {
        { "/a/song.gp5", true }, { "/a/song.gpx", true }, { "/a/song.GP5", false }, { "/a.gp3/song.txt", true },
        { "/a/song.mid", false } };
    TabPage t;
    // The settings are removed first so that the check at the end reads a key that was never
    // written. A folder left by another test would otherwise hide whether the drop stored one.
    KVProperty::getSettingsFile ("info", "KGRT").deleteFile();
    for (const auto& c : cases)
        EXPECT_EQ (t.page->getViewer().isInterestedInFileDrag ({ c.path }), c.interested) << c.path;

    const auto file = testTab ("Chords.gp4");
    t.page->getViewer().filesDropped ({ file.getFullPathName(), testTab ("Effects.gp5").getFullPathName() }, 0, 0);
    EXPECT_EQ (t.list().getTabPath(), file.getFullPathName()) << "only the first file";
    // Runs the message loop for a moment, so that a notice sent from the viewer to the page can be
    // delivered before the page is checked.
    kittest::runMessages (30);
    EXPECT_TRUE (t.page->getPlayButton().isEnabled()) << "the page heard the drop";
    EXPECT_EQ (KVProperty::readKey ("info", "KGRT", "TabPath").toString(), "FileNotFound") << "a drop leaves the Load folder";
}

TEST (TabPage, ToRiffRewritesTheRiffAndShowsTheRiffPage)
{
    TabPage t;
    auto song = tabsongs::song (1);
    t.setSong (std::move (song));
    auto& riff = t.list().currentRiff;
    // An old note in a lane that the song's first measure does not use. It must be gone
    // afterwards, which shows that the riff is replaced and not added to.
    riff.laneList (0)->push_back ({});
    // Sixteen steps of a sixteenth hold one bar of four quarters, so all four notes of the measure
    // fit on the grid.
    t.list().riffer->ticksPerStep = 120;
    t.list().riffer->totalSteps = 16;
    t.page->buttonClicked (&t.page->getToRiffButton());
    EXPECT_TRUE (riff.laneList (0)->empty());
    EXPECT_EQ (riff.laneList (5)->size(), 4u) << "the four quarters of the first measure";
    EXPECT_FALSE (riff.saved);
    EXPECT_EQ (t.riffPageShown, 1);
}

TEST (TabPage, ToPatternRewritesTheChosenSlotAndSelectsIt)
{
    TabPage t;
    t.setSong (tabsongs::song (1));
    auto& button = t.page->getToPatternButton();
    // The button holds the number of the menu item picked, with 0 for a menu closed without a
    // choice. Items count from 1 and pattern slots from 0, so item 3 writes slot 2 and sets the
    // pattern parameter, 406, to 2.
    button.chosenItem = 0;
    t.page->buttonClicked (&button);
    EXPECT_EQ (t.strumPageShown, 0) << "a dismissed menu does nothing";

    button.chosenItem = 3;
    t.page->buttonClicked (&button);
    const auto& pattern = t.list().strumPatterns[2];
    EXPECT_EQ (pattern.notes.size(), 4u);
    EXPECT_FALSE (pattern.saved);
    EXPECT_EQ (t.list().getParameter (406), 2.0f);
    EXPECT_EQ (t.strumPageShown, 1);
}

TEST (TabPage, ThePageShowsARealSongsScore)
{
    TabPage t;
    ASSERT_TRUE (t.page->loadChosenFile (testTab ("Effects.gp5")));
    t.page->setBounds (0, 0, 1250, 290);
    const auto image = kittest::paint (*t.page);
    // Ink on the paper of the score: not a blank sheet.
    int dark = 0;
    // The scanned area lies inside the viewer, which covers x 97 to 1147 and y 63 to 234, so the
    // buttons below and the page's border add nothing to the count.
    for (int y = 100; y < 230; ++y)
        for (int x = 100; x < 1140; ++x)
            if (image.getPixelAt (x, y).getBrightness() < 0.3f)
                ++dark;
    EXPECT_GT (dark, 500);

    // Pictures are written just when KGRT_SNAPSHOT_DIR is set; a normal run ends with the ink
    // check. KGRT_SNAPSHOT_TAB can name another tab file from the same test folder.
    if (const auto dir = juce::SystemStats::getEnvironmentVariable ("KGRT_SNAPSHOT_DIR", {}); dir.isNotEmpty())
    {
        const auto name = juce::SystemStats::getEnvironmentVariable ("KGRT_SNAPSHOT_TAB", "Effects.gp5");
        ASSERT_TRUE (t.page->loadChosenFile (testTab (name.toRawUTF8())));
        auto write = [&dir] (const juce::Image& image, const juce::String& name)
        {
            juce::FileOutputStream out (juce::File (dir).getChildFile (name));
            // A juce::FileOutputStream opens an existing file at its end. Going back to the start
            // and truncating replaces the old picture; without that, the new one would be added
            // after it.
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        };
        const auto page = kittest::paint (*t.page);
        write (page, "tab-page.png");
        // The score's two halves at twice the size, for a close look.
        for (int half = 0; half < 2; ++half)
            write (page.getClippedImage ({ 97 + 525 * half, 63, 525, 171 }).rescaled (1050, 342, juce::Graphics::lowResamplingQuality),
                   "tab-score-" + juce::String (half + 1) + ".png");
        write (page.getClippedImage ({ 70, 248, 620, 40 }).rescaled (1240, 80, juce::Graphics::lowResamplingQuality),
               "tab-controls-1.png");
        write (page.getClippedImage ({ 620, 248, 620, 40 }).rescaled (1240, 80, juce::Graphics::lowResamplingQuality),
               "tab-controls-2.png");
    }
}

TEST (TabPage, WhileThePlayerRunsOnlyPlayNavigationAndToRiffStayUsable)
{
    TabPage t (true);
    t.setSong (tabsongs::song (2));
    // One quarter in 22050 frames is 120 quarters a minute at 44.1 kHz.
    double quartersPerFrame = 1.0 / 22050.0;
    t.player().turnOn (1.0, 1.0, &quartersPerFrame, 0.0, true, false, true);
    // The player was started behind the page's back, so the page is told by hand. It has to read
    // the running state from the player and set all its controls from that; the same call after
    // turnOff must undo it.
    t.page->changeListenerCallback (&t.page->getPlayButton());   // the play parameter changed
    EXPECT_FALSE (t.page->getLoadButton().isEnabled());
    EXPECT_FALSE (t.page->getReloadButton().isEnabled());
    EXPECT_FALSE (t.page->getToPatternButton().isEnabled());
    EXPECT_FALSE (t.page->getTrackBox().isEnabled());
    EXPECT_TRUE (t.page->getToRiffButton().isEnabled());
    EXPECT_TRUE (t.page->getPlayButton().isEnabled());
    EXPECT_TRUE (t.page->getNavigationButton (3).isEnabled());
    EXPECT_FALSE (t.page->getViewer().isInterestedInFileDrag ({ "/a/song.gp5" })) << "no drops while playing";

    t.player().turnOff();
    t.page->changeListenerCallback (&t.page->getPlayButton());
    EXPECT_TRUE (t.page->getLoadButton().isEnabled());
    EXPECT_TRUE (t.page->getToPatternButton().isEnabled());
    EXPECT_TRUE (t.page->getTrackBox().isEnabled());
}

TEST (PointerTabPage, OnScreenAClickOnABeatOfTheScrolledScoreAsksForThatBeat)
{
    if (! kittest::hasDisplay())
        GTEST_SKIP() << "needs a display";
    TabPage t;
    std::vector<KVTabMeasure> measures;
    // Forty measures make the score wider than the view. With the cursor at measure 30 the view
    // has to scroll, so a click that ignored the scroll offset would land on a much earlier beat.
    for (int i = 0; i < 40; ++i)
        measures.push_back (tabsongs::measure ({ tabsongs::beat (4), tabsongs::beat (4), tabsongs::beat (4), tabsongs::beat (4) }));
    auto song = std::make_unique<KVTabSong>();
    song->tracks.push_back (tabsongs::track (measures));
    t.setSong (std::move (song));
    ASSERT_TRUE (t.player().jumpToBeat (30, 0));
    // The jump moves the player's cursor alone; the viewer has to be refreshed to scroll to it.
    t.page->getViewer().trackSelected();
    auto& viewport = t.page->getViewer().getViewport();
    ASSERT_GT (viewport.getViewPositionX(), 0) << "the view scrolled to the cursor";

    // A component has no peer until it is on the desktop, and the mouse events are sent through
    // the peer.
    t.page->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    t.page->setVisible (true);
    kittest::runMessages (100);
    auto* peer = t.page->getPeer();
    ASSERT_NE (peer, nullptr);

    // Measure 31, beat 2 differs from the cursor at measure 30, beat 0 in both numbers, so a
    // message that just repeated the cursor position would fail.
    const auto& target = t.player().song->tracks[0].measures[31].beats[2];
    // The point is given in the score's coordinates, three pixels into the beat, and converted to
    // the page's, which takes the scroll offset into account. The page itself is the desktop
    // window, so page coordinates are what its peer expects.
    const auto inPage = t.page->getLocalPoint (&t.page->getViewer().getScore(), juce::Point<int> (target.x + 3, 60)).toFloat();
    const auto now = juce::Time::getMillisecondCounter();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPage, juce::ModifierKeys::leftButtonModifier,
                            juce::MouseInputSource::defaultPressure, 0.0f, (juce::int64) now);
    // The same point without a button is the release. Press and release 20 ms apart at one place
    // make a click and not a drag.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPage, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, 0.0f, (juce::int64) now + 20);
    kittest::runMessages (50);
    const auto messages = t.controller.takeMessages();
    // The window is taken down before the ASSERT below, which would leave the test early if it
    // failed.
    t.page->removeFromDesktop();
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_EQ (messages[0].type, KVCtrlMsg::TabJump);
    EXPECT_EQ (messages[0].ext.measureIndex, 31);
    EXPECT_EQ (messages[0].ext.beatIndex, 2);
}

TEST (TabPage, ThePageSaysWhatTheChosenTrackCannotPlay)
{
    // Track 1 tuned with its low string a fifth down (beyond the tuners, which
    // reach D): its open low string lies below every string. Track 2 has twelve strings.
    auto song = tabsongs::song (2);
    // 33 is seven semitones under the usual low E, 40, and five under D, 38. Entry 5 of the tuning
    // belongs to string 6, as strings count from 1 in the notes, and fret 0 makes the note sound
    // at the tuning's own pitch.
    song->tracks[0].strings[5].value = 33;
    song->tracks[0].measures[0].beats[0].voices[0].notes[0].string = 6;
    song->tracks[0].measures[0].beats[0].voices[0].notes[0].value = 0;
    song->tracks[1].twelveString = true;

    TabPage t;
    t.setSong (std::move (song));
    t.page->setBounds (0, 0, 1250, 290);
    // Counts pixels with strong red and little blue in the strip from y 36 to 57, above the viewer
    // that starts at 63. Painting the whole page shows that the notice can really be seen, which
    // its text alone would not prove.
    auto noticeInk = [&t] {
        // Text in the notice's warm colour above the score.
        const auto image = kittest::paint (*t.page);
        int ink = 0;
        for (int y = 36; y < 58; ++y)
            for (int x = 97; x < 1147; ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (c.getFloatRed() > 0.6f && c.getFloatBlue() < 0.45f && c.getFloatRed() - c.getFloatBlue() > 0.3f)
                    ++ink;
            }
        return ink;
    };

    auto scoreInk = [&t] {
        // Dark strokes of the score: lines, frets and rhythm.
        const auto image = kittest::paint (*t.page);
        int ink = 0;
        for (int y = 100; y < 230; ++y)
            for (int x = 100; x < 1140; ++x)
                if (image.getPixelAt (x, y).getBrightness() < 0.3f)
                    ++ink;
        return ink;
    };

    EXPECT_GT (noticeInk(), 100);
    EXPECT_TRUE (t.page->getNotice().getText().contains ("measure 1 beat 1")) << t.page->getNotice().getText();
    // Kept as the measure for the later check. That one asks for less than a tenth of it and not
    // for zero, so a few dark pixels that are not part of the score do not fail the test.
    const int trackOneInk = scoreInk();
    EXPECT_GT (trackOneInk, 200);

    // The twelve-string track, chosen as a host would through the track
    // parameter (the page's own list does not offer it): refused, and said
    // so; it stays chosen, in the box too, and the score of the track before
    // it, which would not play, is gone.
    t.list().setParameter (412, 1.0f);
    EXPECT_EQ (t.player().currentTrackIndex, 1);
    EXPECT_FLOAT_EQ (t.list().getParameter (412), 1.0f);
    // The parameter change reaches the player, and this call makes the page read the player's
    // state again, as it does after a load.
    t.page->songLoaded();
    EXPECT_TRUE (t.page->getNotice().getText().startsWith ("Track 2 cannot be played")) << t.page->getNotice().getText();
    EXPECT_EQ (t.page->getTrackBox().getText(), "Track 2");
    EXPECT_GT (noticeInk(), 100);
    EXPECT_LT (scoreInk(), trackOneInk / 10) << "the score of track 1 stays on show";

    // A song the guitar plays whole: nothing to say.
    song = tabsongs::song (1);
    t.setSong (std::move (song));
    EXPECT_FALSE (t.page->getNotice().isVisible());
    EXPECT_EQ (noticeInk(), 0);
}

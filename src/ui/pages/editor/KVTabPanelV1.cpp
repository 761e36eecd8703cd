/*
 * Builds the tab page's controls and joins them to the player, the parameters and the audio side.
 * A click or edit leaves by one of three routes: transport and navigation become controller
 * messages, toggles, read-outs and the track choice become parameter changes, and loads and
 * conversions act on the shared model directly. Change messages come back through
 * changeListenerCallback, which brings the enabled states, track box and score up to date. After a
 * load the viewer takes the song first, then the track box is refilled, then the viewer is told
 * the track.
 */
#include "ui/pages/editor/KVTabPanelV1.h"

#include "engine/KVCtrlMsg.h"
#include "generators/KVRiffer.h"
#include "generators/KVVodivuzi.h"
#include "params/LocalParameters.h"
#include "plugin/KVPluginController.h"
#include "plugin/KVPluginExtAPI.h"
#include "plugin/LocalAppInfo.h"
#include "presets/KVProperty.h"
#include "tab/KVTabFileLoader.h"
#include "tab/KVTabPlayerV1.h"
#include "ui/foundation/FXClickButton.h"
#include "ui/foundation/FXComboBox.h"
#include "ui/foundation/FXStateButton.h"
#include "ui/foundation/KVAlertWindow.h"
#include "ui/foundation/KVExportClickButton.h"
#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/foundation/KVPictures.h"
#include "ui/foundation/KVPopUpClickButtonV1.h"
#include "ui/foundation/KVTextSlider.h"
#include "ui/pages/editor/KVTab.h"
#include "ui/pages/editor/KVTabMeasureConverter.h"
#include "ui/pages/editor/KVTabViewer.h"

namespace
{
// These numbers go unchanged to getParam, setParameterFromGUI and the control constructors, so
// each must equal the id its parameter has in the parameter list. Renumbering one here alone would
// bind its control to another parameter.
enum ParamId
{
    idSync = 53, idLoop = 54, idVelocityProportion = 55, idVelocityHumanise = 56, idSwing = 57,
    idStrumTimeProportion = 58, idFixedByStrum = 59, idPatternIndex = 406, idTabPlay = 410,
    idHostPlayback = 411, idTrack = 412
};

juce::Image picture (const char* symbol) { return KVPictures::get (symbol); }

// Shared by startFolderForLoad, which reads the folder, and loadChosenFile, which writes it; both
// must use the same key or the folder is forgotten.
const juce::String tabPathKey ("TabPath");
const juce::String appName() { return juce::String (LocalAppInfo::getInstance().getAppName()); }
} // namespace

KVTabPanelV1::KVTabPanelV1 (juce::Image image, KVTabPlayer& player, KVPluginExtAPI* api, KNGParameterList* list,
                            KVPluginController* ctrl, juce::AudioProcessorEditor* ed)
    : background (image), tabPlayer (player), pluginApi (api), parameterList (list), controller (ctrl), editor (ed)
{
    captionSwing = picture ("tabCaptionSwing");
    captionVelocityHumanise = picture ("tabCaptionVelocityHumanise");
    captionVelocity = picture ("tabCaptionVelocity");
    captionStrumTime = picture ("tabCaptionStrumTime");

    viewer = std::make_unique<KVTabViewer> (&tabPlayer, parameterList, controller);
    // The viewer can announce a song itself; its change message ends in songLoaded().
    viewer->addChangeListener (this);
    addAndMakeVisible (*viewer);

    const auto field = picture ("tabField");
    // The three helpers keep creation, registration with this page as listener and
    // addAndMakeVisible together. They capture `field` and `this` by reference or pointer and are
    // used only inside this constructor.
    auto readOut = [this, &field] (int id, const juce::String& name, const juce::String& unit)
    {
        auto slider = std::make_unique<KVTextSlider> (this, field, parameterList, id, 1.0, unit);
        slider->setName (name);
        slider->colourOverride = juce::Colours::white;
        slider->hasColourOverride = true;
        addAndMakeVisible (*slider);
        return slider;
    };
    auto clickButton = [this] (const char* symbol, const juce::String& tip)
    {
        auto button = std::make_unique<FXClickButton> (this, picture (symbol), picture ("hoverVeil"));
        button->setTooltip (tip);
        addAndMakeVisible (*button);
        return button;
    };
    // The id given here is what buttonClicked later reads back as paramId, so one branch there can
    // serve several toggles.
    auto stateButton = [this] (const char* symbol, int id)
    {
        auto button = std::make_unique<FXStateButton> (this, picture (symbol), parameterList, id);
        addAndMakeVisible (*button);
        return button;
    };

    swing = readOut (idSwing, "Tab Swing", "ticks");
    velocityHumanise = readOut (idVelocityHumanise, "Tab Vel Hum", {});
    trackBox = std::make_unique<FXComboBox> (this, picture ("comboStrip"), parameterList, idTrack);
    addAndMakeVisible (*trackBox);
    // The button's own text would be drawn over its icon: the words are its tooltip.
    exportButton = std::make_unique<KVExportClickButton> (&tabPlayer, picture ("tabExport"), juce::String());
    exportButton->hoverImage = picture ("hoverFrame26");
    exportButton->setTooltip ("Drag to Host\n*Move mouse over the button on the right for tips.");
    addAndMakeVisible (*exportButton);
    loadButton = clickButton ("tabLoad", "Load Tab");
    reloadButton = clickButton ("tabReload", "Reload Tab");
    firstButton = clickButton ("tabFirst", "Go to First Measure");
    previousMarkerButton = clickButton ("tabPrevMarker", "Go to Previous Marker");
    previousMeasureButton = clickButton ("tabPrevMeasure", "Go to Previous Measure");
    playButton = stateButton ("tabPlay", idTabPlay);
    nextMeasureButton = clickButton ("tabNextMeasure", "Go to Next Measure");
    nextMarkerButton = clickButton ("tabNextMarker", "Go to Next Marker");
    lastButton = clickButton ("tabLast", "Go to Last Measure");
    loopButton = stateButton ("tabLoop", idLoop);
    hostPlaybackButton = stateButton ("tabHostPlayback", idHostPlayback);
    syncButton = stateButton ("tabSync", idSync);
    toRiffButton = clickButton ("tabToRiff", "Convert Current Measure to Riff");
    velocityProportion = readOut (idVelocityProportion, "Tab Vel Proportion", "%");
    // The count of 8 matches the range 1..8 that convertToPattern accepts as the chosen item.
    toPatternButton = std::make_unique<KVPopUpClickButtonV1> (this, picture ("tabToPattern"), juce::StringArray(), 8);
    toPatternButton->setTooltip ("Convert Current Measure to Strum Pattern");
    addAndMakeVisible (*toPatternButton);
    strumTimeProportion = readOut (idStrumTimeProportion, "Tab Strum Time Proportion", "%");
    fixedByStrumButton = stateButton ("tabFixedByStrum", idFixedByStrum);

    // The page may be built while the player already holds a song, or is even playing, so the
    // first button states come from the player. Without a song Load and Reload stay enabled, while
    // play and both conversions wait for songLoaded() or afterLoad().
    if (tabPlayer.hasSong())
    {
        const bool stopped = ! tabPlayer.isOn();
        loadButton->setEnabled (stopped);
        reloadButton->setEnabled (stopped);
        toPatternButton->setEnabled (stopped);
    }
    else
    {
        playButton->setEnabled (false);
        toRiffButton->setEnabled (false);
        toPatternButton->setEnabled (false);
    }
    // Added without being made visible: updateNotice() shows it only when there is text.
    notice = std::make_unique<juce::Label>();
    notice->setColour (juce::Label::textColourId, juce::Colour (0xFFFFC060));
    notice->setFont (KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (14.0f));
    notice->setJustificationType (juce::Justification::centredLeft);
    notice->setMinimumHorizontalScale (0.6f);
    addChildComponent (*notice);

    // These three read the track box, toggles, read-outs and notice, so they must follow the
    // creation of all of them.
    updateTabTrackBox();
    updateSyncEnabled();
    updateStrumTimeShown();

    // A replaceable function rather than a direct call, so an owner can put another way of
    // reporting in its place after construction.
    reportLoadFailure = [this] (const juce::String& title, const juce::String& message)
    {
        KVAlertWindow::showAsync (title, message, false, this, nullptr);
    };

    setLookAndFeel (&KVLookAndFeelV1::getDefault());
    // Comes last because a change of size calls resized(), which dereferences every control. The
    // page takes the size of its background; with no valid image it stays 0 by 0 until someone
    // sizes it.
    setSize (background.isValid() ? background.getWidth() : 0, background.isValid() ? background.getHeight() : 0);
}

KVTabPanelV1::~KVTabPanelV1()
{
    // Listening ends before anything is torn down, so no change message from the viewer can reach
    // a half-dismantled page. The controls then go in reverse order of creation, the viewer last.
    viewer->removeChangeListener (this);
    setLookAndFeel (nullptr);
    fixedByStrumButton.reset();
    strumTimeProportion.reset();
    toPatternButton.reset();
    velocityProportion.reset();
    toRiffButton.reset();
    syncButton.reset();
    hostPlaybackButton.reset();
    loopButton.reset();
    lastButton.reset();
    nextMarkerButton.reset();
    nextMeasureButton.reset();
    playButton.reset();
    previousMeasureButton.reset();
    previousMarkerButton.reset();
    firstButton.reset();
    reloadButton.reset();
    loadButton.reset();
    exportButton.reset();
    trackBox.reset();
    velocityHumanise.reset();
    swing.reset();
    viewer.reset();
}

// An index outside 0..5 is clamped: -1 gives the first button and 9 the last.
FXClickButton& KVTabPanelV1::getNavigationButton (int index)
{
    FXClickButton* buttons[] = { firstButton.get(), previousMarkerButton.get(), previousMeasureButton.get(),
                                 nextMeasureButton.get(), nextMarkerButton.get(), lastButton.get() };
    return *buttons[juce::jlimit (0, 5, index)];
}

//==============================================================================
void KVTabPanelV1::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
    // Captions take their height from a laid-out control, so they follow the row when rowOffset
    // changes. Their x values pair with the bounds in resized(): the swing caption at 83 stands
    // before its field at 110.
    const int r = swing->getY();
    for (const auto& [image, x] : { std::pair<const juce::Image*, int> { &captionSwing, 83 },
                                    { &captionVelocityHumanise, 180 }, { &captionVelocity, 948 },
                                    { &captionStrumTime, 1045 } })
        if (image->isValid())
            g.drawImageAt (*image, x, r);
}

void KVTabPanelV1::resized()
{
    viewer->setTopLeftPosition (97, 63);
    notice->setBounds (97, 36, KVTabViewer::viewerWidth, 22);
    // The row is anchored to the bottom edge, whereas the viewer and notice above have fixed
    // positions from the top.
    const int y = getHeight() - rowOffset;
    swing->setBounds (110, y, 60, 26);
    velocityHumanise->setBounds (207, y, 60, 26);
    trackBox->setBounds (278, y, 120, 26);
    exportButton->setBounds (408, y, 26, 26);
    juce::Component* row[] = { loadButton.get(), reloadButton.get(), firstButton.get(), previousMarkerButton.get(),
                               previousMeasureButton.get(), playButton.get(), nextMeasureButton.get(),
                               nextMarkerButton.get(), lastButton.get(), loopButton.get(), hostPlaybackButton.get(),
                               syncButton.get(), toRiffButton.get(), toPatternButton.get() };
    // Fourteen buttons of 26 pixels at a pitch of 36 leave gaps of 10. Play has index 5 and so
    // lands at 444 + 180 = 624; the last one starts at 912 and ends at 938, just short of the
    // velocity caption at 948. A further button would run into it.
    for (int i = 0; i < (int) std::size (row); ++i)
        row[i]->setBounds (444 + 36 * i, y, 26, 26);
    velocityProportion->setBounds (975, y, 60, 26);
    strumTimeProportion->setBounds (1072, y, 60, 26);
    fixedByStrumButton->setBounds (1142, y, 26, 26);
}

//==============================================================================
std::vector<bool> KVTabPanelV1::playableTracks (const KVTabSong& song)
{
    // One entry per track, however many the file has.
    std::vector<bool> playable;
    playable.reserve (song.tracks.size());
    // A track qualifies only with exactly six strings and at least one measure, and when it is
    // neither percussion nor twelve-string. Refused tracks still get an entry, so a position in
    // the result is also the track's index in the song.
    for (const auto& t : song.tracks)
        playable.push_back (! t.percussion && ! t.twelveString && ! t.measures.empty() && t.strings.size() == 6);
    return playable;
}

void KVTabPanelV1::updateTabTrackBox()
{
    if (tabPlayer.song == nullptr)
    {
        trackBox->setEnabled (false);
        return;
    }
    const auto playable = playableTracks (*tabPlayer.song);
    // The track parameter cannot name a track beyond its range: such tracks
    // are listed but cannot be chosen.
    const auto* param = parameterList != nullptr ? parameterList->getParam (idTrack) : nullptr;
    // The parameter counts from 0, so a maximum of 15 makes 16 tracks selectable and item 17 stays
    // greyed out. Without a parameter the number of tracks is the only limit.
    const int selectable = param != nullptr ? (int) param->maxValue + 1 : (int) playable.size();

    // The refill and the selection below are silent; otherwise they would call comboBoxChanged and
    // set the track parameter as if the user had chosen.
    trackBox->clear (juce::dontSendNotification);
    // Item ids are the track index plus 1, because a JUCE combo box keeps id 0 for "nothing
    // selected".
    for (int n = 1; n <= (int) playable.size(); ++n)
        trackBox->addItem (juce::String (n), n);
    for (int n = 1; n <= (int) playable.size(); ++n)
        trackBox->setItemEnabled (n, playable[(size_t) n - 1] && n <= selectable);

    // The parameter decides which track is shown, and the player's own index is used only when
    // there is no parameter list. Index 2 is shown as "Track 3".
    const int id = parameterList != nullptr ? (int) parameterList->getParameter (idTrack) + 1
                                            : tabPlayer.currentTrackIndex + 1;
    trackBox->setSelectedId (id, juce::dontSendNotification);
    trackBox->setText ("Track " + juce::String (id), juce::dontSendNotification);
    trackBox->setEnabled (! tabPlayer.isOn());
    updateNotice();
}

void KVTabPanelV1::updateNotice()
{
    // What the chosen track asks that the guitar cannot give: a refused
    // track, else the notes no string reaches.
    auto text = tabPlayer.getRefusal();
    if (text.isEmpty())
        text = tabPlayer.describeUnplayedNotes();
    // The label squeezes long text down to 0.6 of its width, so the tooltip carries the same words
    // in full.
    notice->setText (text, juce::dontSendNotification);
    notice->setTooltip (text);
    notice->setVisible (text.isNotEmpty());
}

void KVTabPanelV1::comboBoxChanged (juce::ComboBox* box)
{
    if (box != trackBox.get() || ! tabPlayer.hasSong())
        return;
    // The id has to be read before the text is set below: "Track 3" is not the text of any item
    // (that is "3"), and JUCE then reports no selected id.
    const int id = trackBox->getSelectedId();
    if (id == 0)
        return;
    // The parameter is set before the viewer and the notice are refreshed, since the notice asks
    // the player about the track now chosen.
    if (pluginApi != nullptr)
        pluginApi->setParameterFromGUI (idTrack, (float) (id - 1), trackBox.get());
    viewer->trackSelected();
    trackBox->setText ("Track " + juce::String (id), juce::dontSendNotification);
    updateNotice();
}

//==============================================================================
void KVTabPanelV1::postTabMessage (int type)
{
    if (controller == nullptr)
        return;
    KVCtrlMsg msg;
    msg.type = type;
    controller->postCtrlMsg (msg);
}

// Sync can be switched only while host playback is off. The sync value itself is left alone, so it
// is still there when host playback is turned off again.
void KVTabPanelV1::updateSyncEnabled()
{
    syncButton->setEnabled (! hostPlaybackButton->getToggleState());
}

// With the fixed-by-strum toggle on, the strum time read-out is marked as not applicable. The flag
// alone changes nothing on screen, hence the repaint.
void KVTabPanelV1::updateStrumTimeShown()
{
    strumTimeProportion->applicable = ! fixedByStrumButton->getToggleState();
    strumTimeProportion->repaint();
}

// Loading needs a stopped player but no song; the track box and pattern conversion need both. The
// load functions do not test isOn() themselves, so they depend on the disabled state set here. The
// riff conversion is not locked during play.
void KVTabPanelV1::updateTransportStates()
{
    const bool song = tabPlayer.hasSong();
    const bool stopped = ! tabPlayer.isOn();
    trackBox->setEnabled (song && stopped);
    loadButton->setEnabled (stopped);
    reloadButton->setEnabled (stopped);
    toPatternButton->setEnabled (song && stopped);
}

// The play button only posts a message; the other buttons' enabled states follow when it sends its
// change message to changeListenerCallback.
void KVTabPanelV1::buttonClicked (juce::Button* button)
{
    if (button == playButton.get())
        postTabMessage (playButton->getToggleState() ? KVCtrlMsg::TabPlayOn : KVCtrlMsg::TabPlayOff);
    else if (button == loadButton.get())
        chooseFileToLoad();
    else if (button == reloadButton.get())
        reload();
    else if (button == toRiffButton.get())
        convertToRiff();
    else if (button == toPatternButton.get())
        convertToPattern (toPatternButton->chosenItem);
    else if (button == hostPlaybackButton.get() || button == syncButton.get() || button == loopButton.get()
             || button == fixedByStrumButton.get())
    {
        // The cast holds because this branch is entered only for the four buttons compared above,
        // all made as FXStateButton. A button of another type added to that condition would break
        // it.
        auto* toggle = static_cast<FXStateButton*> (button);
        if (pluginApi != nullptr)
            pluginApi->setParameterFromGUI (toggle->paramId, toggle->getToggleState() ? 1.0f : 0.0f, toggle);
        // The loop button also ends in updateSyncEnabled(), which merely derives the same state
        // again.
        if (button == fixedByStrumButton.get())
            updateStrumTimeShown();
        else
            updateSyncEnabled();
    }
    else if (tabPlayer.hasSong())
    {
        const std::pair<juce::Button*, int> navigation[] = {
            { firstButton.get(), KVCtrlMsg::TabToStart }, { previousMarkerButton.get(), KVCtrlMsg::TabPreviousMarker },
            { previousMeasureButton.get(), KVCtrlMsg::TabPreviousMeasure }, { nextMeasureButton.get(), KVCtrlMsg::TabNextMeasure },
            { nextMarkerButton.get(), KVCtrlMsg::TabNextMarker }, { lastButton.get(), KVCtrlMsg::TabLastMeasure } };
        for (const auto& [b, type] : navigation)
            if (b == button)
                postTabMessage (type);
    }
}

// Values go out through the plugin API, while the drag start and end below go to the parameter
// list as a gesture. The begin and end calls must stay paired so that one drag counts as one edit.
void KVTabPanelV1::sliderValueChanged (juce::Slider* slider)
{
    if (auto* readOut = dynamic_cast<KVTextSlider*> (slider); readOut != nullptr && pluginApi != nullptr)
        pluginApi->setParameterFromGUI (readOut->paramId, (float) readOut->getValue(), readOut);
}

void KVTabPanelV1::sliderDragStarted (juce::Slider* slider)
{
    if (auto* readOut = dynamic_cast<KVTextSlider*> (slider); readOut != nullptr && parameterList != nullptr)
        parameterList->beginParameterChangeGesture (readOut->paramId);
}

void KVTabPanelV1::sliderDragEnded (juce::Slider* slider)
{
    if (auto* readOut = dynamic_cast<KVTextSlider*> (slider); readOut != nullptr && parameterList != nullptr)
        parameterList->endParameterChangeGesture (readOut->paramId);
}

// Refreshes what is shown after a control or the viewer reports a change. No branch sets a
// parameter here, so the report is not sent back out as a new edit.
void KVTabPanelV1::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == playButton.get())
        updateTransportStates();
    else if (source == hostPlaybackButton.get() || source == syncButton.get() || source == loopButton.get())
        updateSyncEnabled();
    else if (source == fixedByStrumButton.get())
        updateStrumTimeShown();
    else if (source == trackBox.get())
    {
        viewer->trackSelected();
        updateTabTrackBox();
    }
    else if (source == viewer.get())
        songLoaded();
}

//==============================================================================
void KVTabPanelV1::songLoaded()
{
    viewer->songLoaded();
    playButton->setEnabled (true);
    toRiffButton->setEnabled (true);
    toPatternButton->setEnabled (true);
    updateTabTrackBox();
    // The score drew a track of the song that was replaced.
    viewer->trackSelected();
}

void KVTabPanelV1::cursorMoved()
{
    viewer->getScore().followPlayer();
}

juce::File KVTabPanelV1::startFolderForLoad()
{
    // Either sentinel of the settings store means nothing was stored; a
    // folder that has gone since is no start either.
    const auto stored = KVProperty::readKey ("info", appName(), tabPathKey).toString();
    // The absolute-path test comes before the File is built, because juce::File expects an
    // absolute path and asserts on others.
    if (stored.isNotEmpty() && stored != "KeyNotFound" && stored != "FileNotFound" && juce::File::isAbsolutePath (stored)
        && juce::File (stored).isDirectory())
        return juce::File (stored);
    return juce::File (LocalAppInfo::getInstance().getTabPath());
}

void KVTabPanelV1::chooseFileToLoad()
{
    // Kept in a member because launchAsync returns at once and the chooser must outlive this call.
    chooser = std::make_unique<juce::FileChooser> ("Load Tab", startFolderForLoad(), "*.gp3;*.gp4;*.gp5;*.gpx");
    // The page can be deleted while the dialog is open; the safe pointer then turns null and the
    // callback does nothing. A cancelled dialog gives an empty File and is ignored too.
    juce::Component::SafePointer<KVTabPanelV1> self (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [self] (const juce::FileChooser& fc) {
                              if (self != nullptr && fc.getResult() != juce::File())
                                  self->loadChosenFile (fc.getResult());
                          });
}

juce::String KVTabPanelV1::loadFailedTitle() const { return "Open Tab Failed"; }

bool KVTabPanelV1::loadChosenFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    // The parameter list is the preferred way in, since reload() later asks it for the path. Only
    // without one does the player load directly, and then reload() has no path to work from.
    const bool loaded = parameterList != nullptr ? parameterList->loadTab (path) : tabPlayer.load (path);
    if (! loaded)
    {
        if (reportLoadFailure)
            reportLoadFailure (loadFailedTitle(), "Please convert tab to an alternative format and try again.");
        return false;
    }
    afterLoad();
    // Reached only after a successful load, so a failed file leaves the stored start folder as it
    // was. For /songs/a.gp5 the stored value is /songs.
    KVProperty::setKey ("info", appName(), tabPathKey, file.getParentDirectory().getFullPathName());
    return true;
}

// The track box is refilled before trackSelected(), so box and notice already describe the new
// song when the score is redrawn for its track.
void KVTabPanelV1::afterLoad()
{
    viewer->songLoaded();
    playButton->setEnabled (true);
    toRiffButton->setEnabled (true);
    toPatternButton->setEnabled (true);
    updateTabTrackBox();
    viewer->trackSelected();
}

bool KVTabPanelV1::reload()
{
    const auto path = parameterList != nullptr ? parameterList->getTabPath() : juce::String();
    // This also covers a missing parameter list, which gives an empty path; the list can therefore
    // be used without a test below.
    if (path.isEmpty())
        return false;
    // Track, measure and pass are noted before loading, while the player still describes the old
    // position.
    const int trackIndex = tabPlayer.currentTrackIndex;
    const int measure = KVTab::cursorMeasureOf (tabPlayer);
    // The pass through the repeats and endings the cursor stands in.
    const bool pending = tabPlayer.positionPending || tabPlayer.lastMeasure < 0;
    // A position that is set but not yet played is held in orderIndex, otherwise the entry last
    // played counts. The measure alone is not enough: if measures play in the order 0, 1, 0, 2,
    // measure 0 is both entry 0 and entry 2.
    const int passEntry = pending ? tabPlayer.orderIndex : tabPlayer.lastOrderIndex;
    if (! parameterList->loadTab (path))
    {
        if (reportLoadFailure)
            reportLoadFailure (loadFailedTitle(), "Please convert tab to an alternative format and try again.");
        return false;
    }
    // The chosen track stays chosen, a refused one too (refused again, with its reason).
    if (trackIndex >= 0 && trackIndex < (int) tabPlayer.song->tracks.size() && pluginApi != nullptr)
        pluginApi->setParameterFromAudio (idTrack, (float) trackIndex);
    // The file may have changed on disk. If the cursor stood in measure 40 and only 30 remain, no
    // jump is made and the position the load left stands.
    if (measure >= 0 && measure < tabPlayer.getNumMeasures())
        tabPlayer.jumpToBeat (measure, 0, passEntry);   // stopped: the cursor only moves
    viewer->songLoaded();
    updateTabTrackBox();
    viewer->trackSelected();
    return true;
}

//==============================================================================
void KVTabPanelV1::convertToRiff()
{
    auto* track = KVTab::currentTrackOf (tabPlayer);
    if (parameterList == nullptr || parameterList->riffer == nullptr || track == nullptr)
        return;
    auto& riffer = *parameterList->riffer;
    // Without a strummer the chord stays null, which the converter accepts.
    const KVChordV1* chord = parameterList->strummer != nullptr ? &parameterList->strummer->currentChord() : nullptr;
    KVTabMeasureConverter::measureToRiff (*track, KVTab::cursorMeasureOf (tabPlayer), riffer, parameterList->currentRiff,
                                          chord);
    // The riff was rewritten in place, so the riffer is told before the riff page is brought up to
    // read it.
    riffer.riffModified();
    if (showRiffPage)
        showRiffPage();
}

void KVTabPanelV1::convertToPattern (int k)
{
    auto* track = KVTab::currentTrackOf (tabPlayer);
    // The menu counts from 1 and the slots from 0: item 3 writes strumPatterns[2], publishes slot
    // 2 and sets the pattern index to 2. Anything outside 1..8 leaves all patterns untouched.
    if (k < 1 || k > 8 || parameterList == nullptr || track == nullptr)
        return;
    const int m = KVTab::cursorMeasureOf (tabPlayer);
    auto& pattern = parameterList->strumPatterns[(size_t) k - 1];
    if (m >= 0 && m < (int) track->measures.size())
        KVTabMeasureConverter::measureToPattern (track->measures[(size_t) m], pattern);
    else
    {
        // With no measure under the cursor the chosen slot is emptied and marked unsaved, rather
        // than keeping its former notes.
        pattern.notes.clear();
        pattern.saved = false;
    }
    // Published before the index parameter selects the slot, so the selection meets the new notes.
    // The strum page comes up last, when both are done.
    parameterList->publishPattern (k - 1);
    if (pluginApi != nullptr)
        pluginApi->setParameterFromGUI (idPatternIndex, (float) (k - 1), nullptr);
    if (showStrumPage)
        showStrumPage();
}

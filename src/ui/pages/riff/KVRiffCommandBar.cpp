/*
 * Builds the command widgets on the page and turns their callbacks into parameter changes, engine
 * messages and edits of the riff's tempo. Play posts a control message, while the other switches
 * and the insert velocity go through api. The riff's tempo is no parameter: it is written into
 * riffer.editedRiff, and riffModified is called once per finished edit. The sync switch decides
 * which of two overlapping tempo fields is visible. A timer keeps the host's tempo current. The
 * riff, api, list and controller may each be null and are checked before use.
 */
#include "ui/pages/riff/KVRiffCommandBar.h"

#include "engine/KVCtrlMsg.h"
#include "generators/KVRiffer.h"
#include "params/LocalParameters.h"
#include "plugin/KVPluginController.h"
#include "plugin/KVPluginExtAPI.h"
#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/foundation/KVPictures.h"

#include <utility>

// Index 0 stays empty because a popup menu reports 0 when it is dismissed; the operations are
// therefore 1 to 6.
const juce::StringArray KVRiffCommandBar::fileMenuItem_ { "",
                                                          "New (Cmd + Shift + N)",
                                                          "Load (Cmd + O)",
                                                          "Save (Cmd + S)",
                                                          "Save As (Cmd + Shift + S)",
                                                          "Import MIDI",
                                                          "Export MIDI" };

KVRiffCommandBar::KVRiffCommandBar (juce::Component& p, KVRiffer& r, KVPluginExtAPI* a, KNGParameterList* l,
                                    KVPluginController* c)
    : page (p), riffer (r), api (a), list (l), controller (c)
{
    fileButton = std::make_unique<FXClickButton> (nullptr, KVPictures::get ("riffFileButton"), KVPictures::get ("hoverVeil"));
    fileButton->setTooltip (juce::translate ("File"));
    // No listener is passed above, so clicks on this button arrive here and not in buttonClicked.
    fileButton->onClick = [this] { showFileMenu(); };
    page.addAndMakeVisible (*fileButton);

    exportButton = std::make_unique<KVExportClickButton> (&riffer, KVPictures::get ("riffExportButton"), juce::String());
    exportButton->hoverImage = KVPictures::get ("hoverVeil");
    exportButton->setTooltip (juce::translate ("Drag to Host\n*Can also import midi by dragging inside"));
    page.addAndMakeVisible (*exportButton);

    addToggle (feedbackButton, feedbackId, "riffFeedbackToggle");
    addToggle (metronomeButton, metronomeId, "riffMetronomeToggle");
    addToggle (playButton, playId, "riffPlayToggle");
    addToggle (syncButton, syncId, "riffSyncToggle");

    hostTempoLabel = std::make_unique<juce::Label>();
    hostTempoLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    hostTempoLabel->setFont (KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (14.0f));
    hostTempoLabel->setJustificationType (juce::Justification::centred);
    hostTempoLabel->setTooltip (juce::translate ("Host BPM"));
    page.addChildComponent (*hostTempoLabel);

    addIcon (tempoIcon, "riffTempoIcon");
    // Given no list and the id -1, this field is not bound to a parameter. Its range is therefore
    // set by hand and its value comes from the riff in refresh.
    riffTempoSlider = std::make_unique<KVTextSlider> (this, KVPictures::get ("riffValueField"), nullptr, -1, 1.0);
    riffTempoSlider->setValueRange (minTempo, maxTempo, 1.0);
    riffTempoSlider->alwaysShowValue = true;
    riffTempoSlider->fontOverride = KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (14.0f);
    riffTempoSlider->hasFontOverride = true;
    riffTempoSlider->setTooltip (juce::translate ("Riff BPM"));
    page.addChildComponent (*riffTempoSlider);

    buildInsertVelocity();
    // Both tempo fields were added hidden; syncChanged then shows one of them, and it needs
    // syncButton to exist.
    refresh();
    syncChanged();
    startTimer (250);   // the host's tempo may change at any time
}

KVRiffCommandBar::~KVRiffCommandBar()
{
    // The timer and the switches are detached before the members are destroyed, so no tick or
    // click reaches a half-destroyed object.
    stopTimer();
    for (auto* b : { feedbackButton.get(), metronomeButton.get(), playButton.get(), syncButton.get() })
        b->removeListener (this);
}

FXStateButton* KVRiffCommandBar::addToggle (std::unique_ptr<FXStateButton>& button, int id, const char* picture)
{
    // The switch's tooltip is its parameter's name.
    button = std::make_unique<FXStateButton> (this, KVPictures::get (picture), list, id);
    page.addAndMakeVisible (*button);
    return button.get();
}

void KVRiffCommandBar::buildInsertVelocity()
{
    addIcon (insertVelocityIcon, "riffInsertVelocityIcon");

    // Bound to its parameter: the host, a preset or a controller may move it too.
    insertVelocitySlider = std::make_unique<KVTextSlider> (this, KVPictures::get ("riffValueField"), list,
                                                           insertVelocityId, 1.0);
    insertVelocitySlider->alwaysShowValue = true;
    insertVelocitySlider->fontOverride = KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (14.0f);
    insertVelocitySlider->hasFontOverride = true;
    insertVelocitySlider->setTooltip (juce::translate ("R-Insert Vel"));
    page.addAndMakeVisible (*insertVelocitySlider);

    fixVelocityButton = std::make_unique<FXClickButton> (nullptr, KVPictures::get ("riffFixVelocityButton"),
                                                         KVPictures::get ("hoverVeil"));
    fixVelocityButton->setTooltip (
        juce::translate ("Fix velocity of selected notes with insert velocity. (Shift + V)"));
    page.addAndMakeVisible (*fixVelocityButton);
}

juce::ImageComponent* KVRiffCommandBar::addIcon (std::unique_ptr<juce::ImageComponent>& icon, const char* picture)
{
    icon = std::make_unique<juce::ImageComponent>();
    icon->setImage (KVPictures::get (picture), juce::RectanglePlacement::doNotResize);
    // Clicks on an icon fall through to the page beneath it.
    icon->setInterceptsMouseClicks (false, false);
    page.addAndMakeVisible (*icon);
    return icon.get();
}

void KVRiffCommandBar::layout (int h)
{
    // The bottom bar, in groups between the page's separators: file, (tools),
    // note feedback and entry, (note commands), playback, tempo.
    const int bar = h - 35;
    auto place = [bar] (juce::Component& c, int x, int width) { c.setBounds (x, bar, width, 26); };
    place (*exportButton, 144, 26);
    place (*fileButton, 180, 26);
    place (*feedbackButton, 455, 26);
    place (*metronomeButton, 491, 26);
    place (*insertVelocityIcon, 527, 26);
    place (*insertVelocitySlider, 554, 60);
    place (*fixVelocityButton, 615, 26);
    place (*playButton, 791, 26);
    place (*syncButton, 837, 26);
    place (*tempoIcon, 894, 26);
    place (*hostTempoLabel, 921, 60);
    // The two tempo fields share one place, as only one is visible at a time. This has to follow
    // the placing of hostTempoLabel.
    riffTempoSlider->setBounds (hostTempoLabel->getBounds());
}

bool KVRiffCommandBar::isSynced() const
{
    // The switch itself holds the state, so there is no second flag to keep in step.
    return syncButton->getToggleState();
}

void KVRiffCommandBar::syncChanged()
{
    hostTempoLabel->setVisible (isSynced());
    riffTempoSlider->setVisible (! isSynced());
}

void KVRiffCommandBar::refresh()
{
    // Without a riff the field keeps its last value. Sending no notification keeps this from
    // coming back through sliderValueChanged as if the user had edited the tempo.
    if (riffer.editedRiff != nullptr)
        riffTempoSlider->setValue (juce::jlimit (minTempo, maxTempo, (int) riffer.editedRiff->tempo),
                                   juce::dontSendNotification);
    // Updates the host's tempo at once instead of at the next tick.
    timerCallback();
}

void KVRiffCommandBar::timerCallback()
{
    // The fraction is cut off, not rounded: 127.9 shows as 127.
    if (list != nullptr)
        hostTempoLabel->setText (juce::String ((int) list->bpm), juce::dontSendNotification);
}

// Only sets the tempo and re-times the riffer; recording the edit is left to the caller. A bpm of
// 400 is stored as 300, and the field is set back to the stored value.
void KVRiffCommandBar::setRiffTempo (int bpm)
{
    if (riffer.editedRiff == nullptr)
        return;
    // A tempo of 0 would divide the host's tempo by zero in the unsynced clock.
    riffer.editedRiff->tempo = juce::jlimit (minTempo, maxTempo, bpm);
    riffTempoSlider->setValue (riffer.editedRiff->tempo, juce::dontSendNotification);
    // Without a parameter list there is no host tempo to read, so 120 stands in.
    riffer.applySyncToggle (isSynced(), list != nullptr ? list->bpm : 120.0);
}

void KVRiffCommandBar::buttonClicked (juce::Button* b)
{
    // Play returns early, so its click does not go through setParameterFromGUI. onPlayChanged is
    // told even when there is no controller to post to.
    if (b == playButton.get())
    {
        // The engine starts or stops the riffer when it takes the message.
        KVCtrlMsg msg;
        msg.type = playButton->getToggleState() ? KVCtrlMsg::RiffOn : KVCtrlMsg::RiffOff;
        if (controller != nullptr)
            controller->postCtrlMsg (msg);
        if (onPlayChanged)
            onPlayChanged (playButton->getToggleState());
        return;
    }
    // Buttons that are not parameter switches give null here and are ignored.
    auto* toggle = dynamic_cast<FXStateButton*> (b);
    if (toggle == nullptr || api == nullptr)
        return;
    api->setParameterFromGUI (toggle->paramId, toggle->getToggleState() ? 1.0f : 0.0f, toggle);
    if (b == syncButton.get())
        syncChanged();
}

void KVRiffCommandBar::sliderValueChanged (juce::Slider* s)
{
    if (s == riffTempoSlider.get())
    {
        // Read before setRiffTempo overwrites it, as the comparison below needs the old tempo.
        const int before = riffer.editedRiff != nullptr ? (int) riffer.editedRiff->tempo : 0;
        setRiffTempo ((int) s->getValue());
        // A typed or stepped tempo is one edit; a drag is one edit when it ends.
        if (tempoAtDragStart < 0 && riffer.editedRiff != nullptr && riffer.editedRiff->tempo != before)
            riffer.riffModified();
    }
    else if (s == insertVelocitySlider.get() && api != nullptr)
        api->setParameterFromGUI (insertVelocityId, (float) (int) s->getValue(), insertVelocitySlider.get());
}

void KVRiffCommandBar::sliderDragStarted (juce::Slider* s)
{
    // From here until sliderDragEnded, sliderValueChanged changes the tempo without recording
    // edits.
    if (s == riffTempoSlider.get() && riffer.editedRiff != nullptr)
        tempoAtDragStart = riffer.editedRiff->tempo;
    // Opens a gesture that sliderDragEnded must close, so that the whole drag counts as one
    // change.
    if (s == insertVelocitySlider.get() && list != nullptr)
        list->beginParameterChangeGesture (insertVelocityId);
}

void KVRiffCommandBar::sliderDragEnded (juce::Slider* s)
{
    if (s == riffTempoSlider.get())
    {
        // Resets the marker whatever follows, so later typed values are recorded again. A drag
        // from 120 to 140 records one edit here; a drag that ends back on 120 records none. A
        // start of -1 means there was no riff when the drag began.
        const int start = std::exchange (tempoAtDragStart, -1);
        if (riffer.editedRiff != nullptr && start >= 0 && riffer.editedRiff->tempo != start)
            riffer.riffModified();
    }
    if (s == insertVelocitySlider.get() && list != nullptr)
        list->endParameterChangeGesture (insertVelocityId);
}

// Only follows the new state and sends nothing back to the parameter, so a change from outside
// cannot loop.
void KVRiffCommandBar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A switch whose parameter changed elsewhere (the host, a MIDI controller, the engine).
    if (source == syncButton.get())
        syncChanged();
    else if (source == playButton.get() && onPlayChanged)
        onPlayChanged (playButton->getToggleState());
}

juce::PopupMenu KVRiffCommandBar::makeFileMenu()
{
    // Runs parallel to fileMenuItem_: a new menu text needs an icon at the same index, or the loop
    // below reads past the end of this array.
    static const char* const icons[] = { nullptr, "riffFileNew", "riffFileLoad", "riffFileSave", "riffFileSaveAs",
                                         "riffFileImport", "riffFileExport" };
    juce::PopupMenu menu;
    menu.setLookAndFeel (&KVLookAndFeelV1::getDefault());
    // The index doubles as the item's id, which showFileMenu passes to onFileOperation unchanged.
    for (int i = 1; i < fileMenuItem_.size(); ++i)
        menu.addItem (i, juce::translate (fileMenuItem_[i]), true, false, KVPictures::get (icons[i]));
    return menu;
}

void KVRiffCommandBar::showFileMenu()
{
    // The call returns at once and the choice arrives later, when the page may be gone. Only the
    // page is tracked, so this object must live as long as the page does.
    makeFileMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (fileButton.get()),
                                  [this, safe = juce::Component::SafePointer<juce::Component> (&page)] (int chosen) {
                                      if (safe != nullptr && chosen > 0 && onFileOperation)
                                          onFileOperation (chosen);
                                  });
}

/*
 * Shows the current song of a tab player: four header labels above a sideways-scrolling viewport
 * that holds the staff. A dropped file is checked by name, loaded through the parameter list or
 * else straight by the player, and announced with a change message. The labels and the staff do
 * not follow the player on their own: songLoaded() and trackSelected() must be called to copy its
 * state into them. The staff keeps bare pointers to a track and a beat, so trackSelected() has to
 * run again whenever the player's track changes.
 */
#include "ui/pages/editor/KVTabViewer.h"

#include "params/LocalParameters.h"
#include "tab/KVTabPlayerV1.h"
#include "ui/foundation/KVFontInfo.h"
#include "ui/foundation/KVLabel.h"
#include "ui/foundation/KVLookAndFeelV1.h"
#include "ui/pages/editor/KVTab.h"
#include "ui/pages/editor/KVTabMarks.h"

namespace
{
// The label is created with new and held by the owner as a child; deleteAllChildren() in the
// viewer's destructor frees it.
KVLabel* makeLabel (juce::Component& owner, juce::Justification justification)
{
    // The capo, tabber and tempo fill most of the 20-pixel header line (a
    // label's own 8.5-pixel text read as fine print there); the title sets
    // a larger size of its own.
    auto* label = new KVLabel ({}, {}, {});
    label->setColour (juce::Label::textColourId, juce::Colours::black);
    label->setFont (KVFontInfo ("Helvetica", "Regular", 14.0f).getFont());
    label->setJustificationType (justification);
    label->setInterceptsMouseClicks (false, false);
    owner.addAndMakeVisible (label);
    return label;
}
} // namespace

KVTabViewer::KVTabViewer (KVTabPlayer* player, KNGParameterList* list, KVPluginController* controller)
    : tabPlayer (player), parameterList (list)
{
    title = makeLabel (*this, juce::Justification::centred);
    title->setFont (KVFontInfo ("Helvetica", "Regular", 20.0f).getFont());
    tabber = makeLabel (*this, juce::Justification::right);
    tempo = makeLabel (*this, juce::Justification::left);
    capo = makeLabel (*this, juce::Justification::left);

    viewport = new juce::Viewport();
    viewport->setLookAndFeel (&KVLookAndFeelV1::getDefault());
    viewport->getHorizontalScrollBar().setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    viewport->setScrollBarsShown (false, true);
    addAndMakeVisible (viewport);

    // Runs resized() at once, so the labels and the viewport must exist by now. The staff may come
    // later, since resized() does not touch it.
    setSize (viewerWidth, viewerHeight);

    score = new KVTab (player, viewport, controller);
    // With true the viewport owns the staff, so deleting the viewport in the destructor deletes
    // the staff too.
    viewport->setViewedComponent (score, true);

    if (tabPlayer != nullptr && tabPlayer->hasSong())
    {
        songLoaded();
        trackSelected();
    }
}

KVTabViewer::~KVTabViewer()
{
    viewport->setLookAndFeel (nullptr);
    deleteAllChildren();
}

void KVTabViewer::resized()
{
    capo->setBounds (3, 0, 100, 20);
    title->setBounds (325, 0, 400, 20);
    tabber->setBounds (787, 0, 150, 20);
    tempo->setBounds (947, 0, 100, 20);
    viewport->setBounds (0, 21, getWidth(), getHeight() - 21);
}

bool KVTabViewer::isTabPath (const juce::String& path)
{
    return path.contains (".gpx") || path.contains (".gp5") || path.contains (".gp4") || path.contains (".gp3");
}

bool KVTabViewer::isInterestedInFileDrag (const juce::StringArray& files)
{
    if (tabPlayer == nullptr || tabPlayer->isOn())
        return false;
    // A drag of several files is judged by its first one, which is also the one filesDropped()
    // loads.
    return ! files.isEmpty() && isTabPath (files[0]);
}

void KVTabViewer::filesDropped (const juce::StringArray& files, int, int)
{
    // Asked again at the drop, because the player may have been switched on while the file was
    // being dragged.
    if (! isInterestedInFileDrag (files))
        return;
    const bool loaded = parameterList != nullptr ? parameterList->loadTab (files[0]) : tabPlayer->load (files[0]);
    if (loaded)
        sendChangeMessage();
}

void KVTabViewer::songLoaded()
{
    if (tabPlayer == nullptr || tabPlayer->song == nullptr)
        return;
    const auto& song = *tabPlayer->song;
    title->setText (KVTabMarks::shownText (song.title), juce::dontSendNotification);
    const auto by = KVTabMarks::shownText (song.tabAuthor);
    tabber->setText (by.isEmpty() ? juce::String() : "Tab by " + by, juce::dontSendNotification);
    tempo->setText ("Tempo = " + juce::String (song.tempo), juce::dontSendNotification);
}

void KVTabViewer::trackSelected()
{
    if (tabPlayer == nullptr)
        return;
    auto* track = KVTab::currentTrackOf (*tabPlayer);
    if (track == nullptr)
    {
        // A refused track: nothing of the track before it stays on show.
        capo->setText ({}, juce::dontSendNotification);
        score->track = nullptr;
        score->cursorBeat = nullptr;
        score->repaint();
        return;
    }
    capo->setText (track->capo == 0 ? juce::String() : "Capo = " + juce::String (track->capo), juce::dontSendNotification);
    score->track = track;
    score->cursorBeat = KVTab::cursorBeatOf (*tabPlayer);
    // The size is set before the view position, because the viewport limits the position to the
    // size of its content and would use the previous track's width. A width of at least 1 keeps an
    // empty layout valid.
    score->setSize (juce::jmax (1, track->layoutWidth), viewport->getHeight() - viewport->getScrollBarThickness());
    const int beatX = score->cursorBeat != nullptr ? score->cursorBeat->x : 0;
    // With a view 1050 wide, a beat at x 700 scrolls to 700 - 525 = 175, and one at x 300 stays at
    // 0.
    viewport->setViewPosition (centredViewX (beatX, viewport->getWidth()), viewport->getViewPositionY());
    score->repaint();
}

#pragma once

#include "tab/KVTabTrack.h"
#include "ui/pages/editor/KVTabMarks.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KVPluginController;
class KVTabPlayer;

/** The staff of the tab page's score: the current track of the tab player's
    song as one horizontal tablature system, every measure side by side, at
    the x positions the song reader laid out. The player's current beat is
    highlighted; a click on a beat asks the audio side to jump there.
    Message thread only. */
class KVTab : public juce::Component
{
public:
    static constexpr int cursorHalfWidth = 7;    // the highlight spans x - 7 .. x + 8
    static constexpr int clickReach = 7;         // a click within 7 pixels of a beat's x hits it

    KVTab (KVTabPlayer* player, juce::Viewport* viewport, KVPluginController* controller);
    ~KVTab() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Draws one beat, given the beat before it in the track (null for the first). */
    void drawBeat (juce::Graphics&, const KVTabBeat& beat, const KVTabBeat* previous);

    /** The measure and beat (from 0) a click at x hits, by x alone; {-1, -1} for none. */
    static std::pair<int, int> findBeatAt (const KVTabTrack& track, int x);

    /** The track the player plays now, or null without a song. */
    static KVTabTrack* currentTrackOf (const KVTabPlayer& player);
    /** The measure of the player's cursor: the pending jump's, else the one being played; -1 without a song. */
    static int cursorMeasureOf (const KVTabPlayer& player);
    /** The player's cursor: the pending jump's beat, else the beat being played; null without one. */
    static KVTabBeat* cursorBeatOf (const KVTabPlayer& player);

    /** Moves the highlight to the player's cursor (repainting only the two
        strips) and scrolls the viewport when the beat nears either edge. */
    void followPlayer();

    /** Whether the component shows the player's current track now. */
    bool showsCurrentTrack() const;

    juce::Image eighthFeelImage;
    juce::Image sixteenthFeelImage;
    KVTabPlayer* tabPlayer;
    juce::Viewport* viewport;
    KVTabTrack* track = nullptr;
    KVTabBeat* cursorBeat = nullptr;
    KVPluginController* controller;

private:
    void drawMeasure (juce::Graphics&, int index, const KVTabBeat*& previous);
    void drawEndings (juce::Graphics&, int index, int x);
    void drawRepeatClose (juce::Graphics&, int index);
    void drawRanges (juce::Graphics&, const KVTabMeasure&);
    void drawVibratoLines (juce::Graphics&, const KVTabMeasure&);
    void drawBeams (juce::Graphics&, const KVTabMeasure&);
    void drawTuplets (juce::Graphics&, const KVTabMeasure&);
    void drawTripletFeel (juce::Graphics&);
    void drawRest (juce::Graphics&, const KVTabBeat&, int x);
    void drawRhythm (juce::Graphics&, const KVTabBeat&, int x, int lowest);
    void drawNote (juce::Graphics&, const KVTabNote&, int x);
    void drawBeatMarks (juce::Graphics&, const KVTabBeat&, int x);
    void drawConnection (juce::Graphics&, const KVTabBeat&, const KVTabBeat&);
    void drawMarks (juce::Graphics&, const std::vector<KVTabMarks::Mark>&);
    void repaintStrip (const KVTabBeat*);
    int stringCount() const;

    juce::Font tabFont;
    juce::Font textFont;
};

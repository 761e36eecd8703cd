#pragma once

#include "generators/KVSEQPattern.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

class KVSequencer;

/** The strum page's pattern editor: one row per strum note (8 strum rows,
    then 6 string rows), one column per step. A click places or grabs a note,
    a drag sets its length and velocity, a double-click removes it. It edits
    the sequencer's current pattern in place and hands every edit to the audio
    thread as a snapshot. Message thread only. */
class KVStrumSEQMap : public juce::Component, public juce::ChangeBroadcaster
{
public:
    static constexpr int cellWidth = 18;
    static constexpr int cellHeight = 16;
    static constexpr int numRows = 14;
    static constexpr int firstStringRow = 8;

    /** The strum note of each row, top row first. */
    static const std::vector<int> strumSEQNotes_;
    /** The read-out name of each strum note. */
    static const std::map<int, juce::String> artNames_;

    KVStrumSEQMap (KVSequencer& sequencer, int* defaultVelocity, const juce::Image& divider, juce::Label* readout);
    ~KVStrumSEQMap() override;

    /** Row of a strum note, -1 for a note outside the table. */
    static int rowOf (int note);
    static bool isStringRow (int row) { return row >= firstStringRow && row < numRows; }
    /** The fill of a note that is not playing. */
    static juce::Colour velocityColour (int velocity);
    /** Divider x positions for a time-signature index (none for unknown ones). */
    static std::vector<int> dividerPositions (int timeSignature);
    /** A drag's velocity: one per pixel up, one per five with Shift, kept in 1..127. */
    static int dragVelocity (int velocityAtDown, int yAtDown, int y, bool fine);
    /** The step being played for a hit index; -1 without steps. */
    static int currentStep (double hitIndex, int stepCount);

    int stepCount() const;
    /** The size the grid has for the current pattern's steps. */
    juce::Rectangle<int> gridBoundsAt (juce::Point<int> topLeft) const;
    /** What the read-out says for the hover cell; empty when there is none. */
    juce::String readoutText() const;
    /** Forgets a note being dragged (its pattern is being replaced). */
    void dropGrab();
    bool isDragging() const { return draggedNote != nullptr; }
    int getHoverColumn() const { return hoverColumn; }
    int getHoverRow() const { return hoverRow; }

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    KVSEQPattern* pattern() const;
    /** The first note of a row covering a column, or null. */
    KVSEQNote* noteAt (int column, int row) const;
    /** A new note's place: removes notes starting there, cuts notes sounding through it. */
    void makeRoom (int column, int row);
    bool extensionBlocked (const KVSEQNote& dragged, int column) const;
    void grab (KVSEQNote* note, int y);
    /** The dragged note while it still stands in the pattern being edited. */
    KVSEQNote* liveDraggedNote();
    void edited();
    void hoverAt (juce::Point<int> position);

    KVSequencer& sequencer;
    int hoverColumn = -1;
    int hoverRow = -1;
    int* defaultVelocity;                   // the parameter list's; not owned
    KVSEQNote* draggedNote = nullptr;       // inside draggedPattern's list
    KVSEQPattern* draggedPattern = nullptr;
    int mouseDownY = -1;
    int velocityAtDown = -1;
    juce::Image dividerImage;
    juce::Label* readoutLabel;              // the page's; not owned, may be null

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVStrumSEQMap)
};

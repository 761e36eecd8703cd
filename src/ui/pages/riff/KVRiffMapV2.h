#pragma once

#include "generators/KVRiff.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <set>
#include <vector>

class KVRiffer;
class KVPluginController;

/** Orders riff notes by begin, then lane: at most one note of a lane begins at a step. */
struct KVRiffNoteCmp
{
    bool operator() (const KVRiffNote* a, const KVRiffNote* b) const
    {
        return a->begin < b->begin || (a->begin == b->begin && a->lane < b->lane);
    }
};

/** The riff grid: one lane per string (the lowest string at the bottom), the
    FX lane and, with a strummer, the strum lane; 34 pixels per grid step.
    Edits the riffer's edited riff in place and commits every gesture that
    changed it as one undo step. Message thread only. */
class KVRiffMapV2 : public juce::Component, public juce::FileDragAndDropTarget, public juce::ChangeBroadcaster
{
public:
    enum Tool { selectTool = 0, moveTool, drawTool, eraseTool, copyMoveTool, lengthTool, splitTool, glueTool };
    enum EditOperation { undoOp = 1, redoOp, cutOp, copyOp, duplicateOp, pasteOp, deleteOp, clearAllOp, newRiffOp,
                         selectAllOp, extendOp, restrictOp };
    enum Attribute { fretAttr = 0, velocityAttr, offVelocityAttr, articulationAttr, legatoAttr, expressionAttr,
                     vibratoAttr, vibratoTypeAttr, bendTypeAttr, durationAttr, strumDirectionAttr, strumTimeAttr,
                     chordRootAttr, chordTypeAttr, chordPositionAttr };

    static constexpr int stepWidth = 34;
    static constexpr int visibleWidth = 1088;
    static constexpr int maxSteps = 2048;   // 64 measures of 32 steps

    struct Cell { int step = -1, lane = -1; bool operator== (const Cell& o) const { return step == o.step && lane == o.lane; } };

    // Geometry (pixels in the grid's own space) ------------------------------
    static int laneHeightFor (int stringCount) { return 72 / juce::jmax (1, stringCount); }
    static int stringLineY (int lane, int stringCount);
    static int noteTopY (int lane, int stringCount, bool hasStrumLane);
    static int gridWidthFor (int stepCount);
    /** The body colour of a note; a playing note is white. */
    static juce::Colour noteColour (int velocity, bool playing);
    /** The fret that keeps a note's pitch on another string, or the nearest
        fret of the same pitch class in the direction of the move. */
    static int fretOnLane (int pitch, int openNote, int laneDelta);

    KVRiffMapV2 (KVRiffer& riffer, KVPluginController* controller, juce::Viewport* viewport, bool hasStrumLane);

    /** The picture and hot spot of a tool's image cursor; Select shows the
        normal cursor and Length Drag the left-right resize cursor (no picture). */
    struct CursorPicture { const char* symbol; int hotX, hotY; };
    static CursorPicture cursorPicture (int tool);
    /** The mouse cursor the grid shows while the tool is in force. */
    const juce::MouseCursor& getToolCursor (int tool) const { return toolCursors[(size_t) juce::jlimit (0, 7, tool)]; }
    /** A tool's icon (two frames: normal, in force) and an edit command's (normal, pressed), by menu item id. */
    static juce::Image toolIcon (int tool);
    static juce::Image editIcon (int op);

    /** The cell under a point, or step and lane -1 outside the lanes. */
    Cell cellAt (int x, int y) const;
    /** The note of a lane that covers a step, or nullptr. */
    KVRiffNote* noteAt (int lane, int step) const;

    void clearSelection();
    /** Drops the selection and sizes the grid for the riff (measure count or grid changed, another riff). */
    void resetForRiff();
    void setAttribute (Attribute attribute, int value, bool absolute);
    void editOperation (int op);
    void deleteSelectedNotes (bool keepUncommitted);
    void selectAll();
    void setChosenTool (int tool);
    void checkEditToolState();

    const std::set<KVRiffNote*, KVRiffNoteCmp>& getSelection() const { return selectedNotes; }
    int getActiveTool() const { return activeTool; }
    int getChosenTool() const { return chosenTool; }
    int getStepCount() const;
    /** The step the riff plays now, or -1 while it is stopped. */
    int playStep() const;

    std::function<void (KVRiffNote*)> strumClickCallback;
    /** Reports a refused edit (undo at the start of the history, a paste that does not fit). */
    std::function<void()> alert = [] { juce::LookAndFeel::getDefaultLookAndFeel().playAlertSound(); };
    juce::PopupMenu editMenu;
    bool editEnabled = true;
    /** Whether notes are auditioned while they are edited (the riff feedback switch). */
    std::function<bool()> feedbackOn = [] { return true; };
    int noteDisplayType = 0;

    // juce::Component
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    juce::MouseCursor getMouseCursor() override { return getToolCursor (activeTool); }

    // juce::FileDragAndDropTarget
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragMove (const juce::StringArray&, int x, int y) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    /** True for a path whose extension is .mid or .midi (case ignored). */
    static bool isMidiFilePath (const juce::String& path);

private:
    using Selection = std::set<KVRiffNote*, KVRiffNoteCmp>;

    int stringCount() const;
    int stepsPerBeat() const;
    bool strumLaneShown() const { return hasStrumLane; }
    int laneOfY (int y) const;
    KVRiffNote* insertNoteAt (Cell cell, bool ctrl);
    void updatePopupMenu();
    void setNoteAttribute (KVRiffNote& n, const KVRiffNote& first, Attribute attribute, int value);
    void passOnToChordNotes (const KVRiffNote& strum, Attribute attribute);
    /** A strum note's chord name: root and type, "Maj" left out and "min" written "m". */
    static juce::String chordName (int root, int type);
    /** The articulation marker (an index into the marker table) of an acronym, or -1 for none. */
    static int articulationMarkerIndex (const juce::String& acronym);
    /** What the notes record per step while they are drawn, for the markers above the lanes. */
    struct StepMarks
    {
        explicit StepMarks (int steps);
        std::vector<bool> noteBegins;     // a string note begins at the step
        std::vector<int> articulation, legato, bendType;
        std::vector<bool> vibrato;
        std::vector<int> textOffset;      // staggers the texts of a strum's string notes
    };
    void paintNotes (juce::Graphics&, StepMarks&);
    void paintArticulations (juce::Graphics&, const StepMarks&);
    void paintStepMarkers (juce::Graphics&, const StepMarks&);
    void drawNote (juce::Graphics&, const KVRiffNote&, int x, int y, int width, int lane, int textOffset);
    juce::String noteText (const KVRiffNote&, int lane) const;
    void moveSelection (const juce::MouseEvent&);
    void dragLength (const juce::MouseEvent&);
    /** Changes the fret, FX sound or chord root of the selection by a vertical drag; false when it changed nothing. */
    bool dragAttribute (const juce::MouseEvent&);
    /** Commits the gesture that ends (one undo step) when it changed the notes. */
    void commitGesture();
    static bool sameNotes (const KVRiff& a, const KVRiff& b);
    void rubberBand (const juce::MouseEvent&);
    void splitAt (int step);
    void glueSelection();
    void extendToNext();
    void restrictToNextOnset();
    void copyToClipboard();
    void paste (bool duplicate);
    void undoRedo (bool redo);
    void enlargeSelectedNotesWithChordNotes();
    bool laneFree (int lane, int from, int to, const KVRiffNote* except) const;
    void noteFeedBack (const KVRiffNote* note);
    void noteFeedBackOff (const KVRiffNote* note);

    KVRiffer& riffer;
    KVPluginController* controller;
    juce::Viewport* viewport;
    bool hasStrumLane;

    int activeTool = selectTool, chosenTool = selectTool;
    std::array<juce::MouseCursor, 8> toolCursors;
    std::unique_ptr<juce::PopupMenu> popupMenu;
    std::array<juce::Image, 11> articulationMarkers;   // by articulationMarkerIndex
    std::array<juce::Image, 3> legatoMarkers, bendMarkers;
    juce::Image vibratoMarker;
    juce::Image fxLaneLine, strumLaneLine;   // 1090 x 1; 1088 pixels of each are drawn per segment
    int hoverStep = -1, hoverLane = -1;
    KVRiffNote* pressedNote = nullptr;
    std::unique_ptr<KVRiffNote> pressedNoteCopy;
    Selection selectedNotes;
    std::vector<KVRiffNote> clipboard;
    std::vector<KVRiffNote> dragNotes;
    int lastFrets[6] = {};
    bool altDown = false, shiftDown = false, ctrlDown = false, cmdDown = false;
    KVRiffNote* hoveredNote = nullptr;
    bool insideNote = true, leftEdgePressed = true;
    juce::Point<int> dragAnchor { -1, -1 };
    int dropMeasure = -1, dropArea = -1;
    juce::Point<int> mouseDownPosition;
    Cell bandCell { 0, 0 };
    juce::Rectangle<int> bandRect;
    Selection bandBaseSelection;
    std::unique_ptr<KVRiff> gestureStart;   // the riff at the press; null when no gesture is under way
};

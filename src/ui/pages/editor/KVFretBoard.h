#pragma once

#include "engine/KVCtrlMsg.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <list>
#include <vector>

/** The playable neck: each fret cell of each string under the mouse posts a
    note-on, and leaving it (or letting go) posts the matching note-off. The
    geometry comes in editor pixels and is taken relative to the board's own
    corner; the cells have gaps between them, which play nothing. */
class KVFretBoard : public juce::Component
{
public:
    struct Cell
    {
        int column = -1;   // 0..22, -1 none
        int string = -1;   // 0 (lowest) .. 5, -1 none
    };

    /** Where the board's messages go; false when the queue was full. */
    using Sink = std::function<bool (const KVCtrlMsg&)>;

    KVFretBoard (const int* fretLeft, const int* fretRight, std::vector<const int*> rowBounds, int numFrets,
                 juce::Point<int> origin, Sink sink);

    /** The cell under a point of the board; a column without a string band gives string -1. */
    Cell hitTest (juce::Point<int> boardPoint) const;

    /** The message that plays or releases string s at fret `fret` (capo already taken off). */
    static KVCtrlMsg makeMessage (bool noteOn, int string, int fret);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent& e) override { mouseUp (e); }

    /** The drawing of one sounding note; the product's board draws them on its overlay. */
    virtual void drawNote (juce::Graphics&, KVCtrlExt&) = 0;

    int curFret = -1;
    int curString = -1;
    const int numFrets;
    const int numStrings = 6;
    const int* const fretLeft;
    const int* const fretRight;
    const std::vector<const int*> rowBounds;
    const juce::Point<int> origin;                      // the board's corner in editor pixels
    const std::list<KVCtrlExt>* soundingNotes = nullptr;
    const int* position = nullptr;                      // the playing position's fret column
    const int* capoLogic = nullptr;
    int capo = 0;

private:
    void press (Cell cell);
    void release();
    void post (bool noteOn, int string, int column);

    Sink sink;
};

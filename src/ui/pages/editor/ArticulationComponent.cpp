/*
 * Paints the position window, the capo and the note dots over the fretboard. It keeps only a
 * reference to the board, which must outlive it, and paint reads everything afresh through
 * windowFor and markerPlace. Board coordinates become local ones by subtracting the board's
 * origin.
 */
#include "ui/pages/editor/ArticulationComponent.h"

#include "ui/foundation/KVFontInfo.h"
#include "ui/pages/editor/KNGFretBoard.h"

ArticulationComponent::ArticulationComponent (KNGFretBoard& b) : board (b) {}

ArticulationComponent::Window ArticulationComponent::windowFor (int position) const
{
    const int last = board.numFrets - 1;
    const int span = (board.capoLogic != nullptr && *board.capoLogic != 0) ? 4 : 12;
    // The position's owners keep the window on the neck; a switch of the capo
    // logic can still leave it past the last fret for a moment, so clamp.
    Window w;
    w.first = juce::jlimit (0, last, position);
    w.last = juce::jmin (last, w.first + span);
    // The number uses the unclamped position: position 5 with the capo at 2 reads 3, and with a
    // span of 4 the window covers columns 5 to 9.
    w.number = position - board.capo;
    return w;
}

bool ArticulationComponent::markerPlace (int s, int f, juce::Point<int>& topLeft) const
{
    if (s < 0 || s > 5 || f < 0 || f >= board.numFrets)
        return false;
    // Rows run opposite to string numbers: string 0 lies between bounds 5 and 6, string 5 between
    // 0 and 1. Bounds of 100 and 120 put the dot's top at 105.
    const int y = (board.rowBounds[(size_t) (5 - s)][f] + board.rowBounds[(size_t) (6 - s)][f]) / 2 - 5;
    topLeft = { board.fretRight[f] - 11 - board.origin.x, y - board.origin.y };
    return true;
}

void ArticulationComponent::paint (juce::Graphics& g)
{
    const auto o = board.origin;
    const int y0 = board.rowBounds[0][0];
    const auto w = windowFor (board.position != nullptr ? *board.position : 0);

    for (int column : { w.first, w.last })
        g.drawImageAt (board.markerImage, board.fretRight[column] - 10 - o.x, y0 - 27 - o.y);
    // The badge starts 16 pixels left of the midpoint: columns at 100 and 300 give 184.
    const int xb = (board.fretRight[w.first] + board.fretRight[w.last] - 32) / 2;
    g.drawImageAt (board.badgeImage, xb - o.x, y0 - 33 - o.y);
    g.setColour (juce::Colours::white);
    g.setFont (KVFontInfo ("Helvetica", "Bold", 12.0f).getFont());
    g.drawText (juce::String (w.number), xb - o.x, y0 - 28 - o.y, 20, 12, juce::Justification::centred, false);

    // Zero means no capo, and the upper check keeps the index inside fretRight.
    if (board.capo > 0 && board.capo < board.numFrets)
        g.drawImageAt (board.capoImage, board.fretRight[board.capo] - 10 - o.x, y0 - 13 - o.y);

    if (board.soundingNotes == nullptr)
        return;
    for (const auto& note : *board.soundingNotes)
    {
        juce::Point<int> at;
        if (! note.reportToUi || ! markerPlace (note.playedString, note.playedFret, at))
            continue;
        const auto marker = board.markerFor (note);
        if (marker.isValid())
            g.drawImageAt (marker, at.x, at.y);
    }
}

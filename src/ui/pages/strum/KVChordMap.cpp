/*
 * Draws a chord's fingering on a small fretboard and lets the mouse edit it. mouseMove turns the
 * pointer into a string and fret cell, and mouseDown acts on that remembered cell rather than on
 * its own coordinates. Edits go straight into the shared chord, while the dots are cached
 * positions, so refresh must run whenever the chord changes from outside.
 */
#include "ui/pages/strum/KVChordMap.h"

#include "generators/KVChordV1.h"
#include "generators/KVUtility.h"
#include "ui/foundation/KVPictures.h"

KVChordMap::KVChordMap (std::atomic<KVChordV1*>& c, const int* open, int stringCount)
    : chord (c), openStrings (open), numStrings (stringCount)
{
    if (numStrings == 5)
        stringSpacing = 15.0f;
    else if (numStrings != 6)
    {
        stringSpacing = 17.0f;
        yOffset = 18;
    }
    dots.resize ((size_t) juce::jmax (0, numStrings));
    board = KVPictures::get (boardSymbolFor (numStrings));

    // Cell 0 is the open string; the nut takes two pixels before fret 2.
    fretEdges = { 0, 20 };
    // Gives 25 left edges, one per cell: 0, 20, 42, 62 and so on up to 482.
    for (int k = 0; k <= 22; ++k)
        fretEdges.push_back (42 + 20 * k);

    // A size change calls resized and so refresh, which indexes dots; they must have their final
    // count by now.
    setSize (board.isValid() ? board.getWidth() : 503, mapHeight);
}

juce::String KVChordMap::boardSymbolFor (int stringCount)
{
    if (stringCount == 6)
        return "chordMapBoard6";
    if (stringCount == 5)
        return "chordMapBoard5";
    return "chordMapBoard4";
}

int KVChordMap::stringAt (int y) const
{
    const int s = (int) stringSpacing;
    // Each string's band is centred on its line. With six strings the top is 13 - 6 = 7, so y
    // 7..18 is string 5 and y 67..78 is string 0.
    const int top = yOffset - s / 2;
    if (y < top || s <= 0)
        return -1;
    const int string = numStrings - 1 - (y - top) / s;
    return string >= 0 && string < numStrings ? string : -1;
}

int KVChordMap::fretAt (int x) const
{
    if (x < 0)
        return -1;
    // The cell is the number of edges at or left of x, less one: x = 45 passes 0, 20 and 42,
    // giving fret 2. Anything beyond the last edge stays in fret 24.
    int count = 0;
    for (int edge : fretEdges)
        if (edge <= x)
            ++count;
    return juce::jmin (count - 1, numFrets - 1);
}

KVChordMap::Dot KVChordMap::dotFor (int string, int fret) const
{
    Dot dot;
    if (fret < 0 || fret >= numFrets)
        return dot;
    dot.visible = true;
    dot.x = xOffset + (fret == 0 ? 0 : fret * fretWidth + 2);
    // Strings are numbered from the lowest, which is drawn at the bottom: string 0 of six lands at
    // 13 + 60 - 3 = 70.
    dot.y = yOffset + (int) ((float) (numStrings - 1 - string) * stringSpacing) - 3;
    return dot;
}

juce::Point<int> KVChordMap::markerPosition (int string, int fret) const
{
    return { fret * fretWidth + (fret == 0 ? 2 : 4),
             yOffset + (int) (stringSpacing * (float) (numStrings - 1 - string)) - 5 };
}

juce::String KVChordMap::cellText (int string, int fret) const
{
    const int open = openStrings != nullptr ? openStrings[string] : 0;
    return KVUtility::getNoteName (open + fret) + " String: " + juce::String (numStrings - string) + " Fret: "
           + juce::String (fret);
}

void KVChordMap::updateDot (int string)
{
    // The pointer is loaded once, so the null test and the read see the same chord.
    auto* c = chord.load();
    dots[(size_t) string] = c != nullptr && string < 6 ? dotFor (string, c->frets[string]) : Dot();
}

void KVChordMap::refresh()
{
    for (int s = 0; s < numStrings; ++s)
        updateDot (s);
    repaint();
}

void KVChordMap::mouseMove (const juce::MouseEvent& e)
{
    const int string = stringAt (e.y);
    const int fret = fretAt (e.x);
    // Moves inside one cell change nothing visible, so they cause no repaint.
    if (string != hoverString || fret != hoverFret)
    {
        hoverString = string;
        hoverFret = fret;
        marker.visible = string >= 0 && fret >= 0;
        if (marker.visible)
        {
            const auto at = markerPosition (string, fret);
            marker.x = at.x;
            marker.y = at.y;
        }
        repaint();
    }
    if (hoverString >= 0 && hoverFret >= 0)
        setTooltip (cellText (hoverString, hoverFret));
}

void KVChordMap::mouseExit (const juce::MouseEvent&)
{
    marker.visible = false;
    // Forgetting the cell makes mouseMove see a change when the pointer returns to the same place,
    // which brings the marker back.
    hoverString = hoverFret = -1;
    repaint();
}

void KVChordMap::mouseDown (const juce::MouseEvent&)
{
    auto* c = chord.load();
    if (hoverString < 0 || hoverFret < 0 || hoverString >= 6 || c == nullptr || ! isEnabled())
        return;
    auto& fret = c->frets[hoverString];
    // A fret of -1 means muted, and dotFor then returns a hidden dot.
    fret = fret == hoverFret ? -1 : hoverFret;
    updateDot (hoverString);
    repaint();
    // Runs after the fret is written and before the change message, so listeners find the chord
    // already updated.
    if (openStrings != nullptr)
        c->updateChordFromChordmap (openStrings);
    sendChangeMessage();
}

void KVChordMap::paint (juce::Graphics& g)
{
    if (board.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (board, 0, yOffset);
    g.setColour (juce::Colour (0xe6ffffff));
    for (const auto& dot : dots)
        if (dot.visible)
            g.fillEllipse ((float) dot.x, (float) dot.y, (float) dotSize, (float) dotSize);
    if (marker.visible)
    {
        g.setColour (juce::Colour (0x3fffffff));
        g.fillRect (marker.x, marker.y, 17, 11);
    }
}

void KVChordMap::resized()
{
    refresh();
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

class KVChordV1;

/** The strum page's small fretboard: one dot per string for the current
    chord's fingering. A click on a string puts its finger on that fret, a
    click on the finger already there mutes the string; the chord then names
    itself again and the page hears a change message. Hovering shows the cell
    and a tooltip with the note, string and fret. Message thread only. */
class KVChordMap : public juce::Component, public juce::ChangeBroadcaster, public juce::SettableTooltipClient
{
public:
    static constexpr int numFrets = 25;        // open string and frets 1..24
    static constexpr int mapHeight = 78;
    static constexpr int dotSize = 7;

    struct Dot
    {
        int x = 0;
        int y = 0;
        bool visible = false;
    };

    /** chord: the strummer's current-chord pointer (not owned, may be null);
        openStrings: one MIDI note per string, the lowest first (not owned). */
    KVChordMap (std::atomic<KVChordV1*>& chord, const int* openStrings, int stringCount = 6);

    /** The fingerboard picture of a string count. */
    static juce::String boardSymbolFor (int stringCount);

    int getNumStrings() const { return numStrings; }
    float getStringSpacing() const { return stringSpacing; }
    int getYOffset() const { return yOffset; }
    const std::vector<int>& getFretEdges() const { return fretEdges; }

    /** The string (0 the lowest) under a y, -1 for none. */
    int stringAt (int y) const;
    /** The fret cell under an x, -1 left of the board. */
    int fretAt (int x) const;
    /** Where the dot of string c stands for fret f; hidden outside 0..24. */
    Dot dotFor (int string, int fret) const;
    juce::Point<int> markerPosition (int string, int fret) const;
    /** The tooltip of a cell. */
    juce::String cellText (int string, int fret) const;

    const Dot& getDot (int string) const { return dots[(size_t) string]; }
    bool isMarkerVisible() const { return marker.visible; }
    juce::Point<int> getMarker() const { return { marker.x, marker.y }; }
    int getHoverString() const { return hoverString; }
    int getHoverFret() const { return hoverFret; }

    /** Recomputes the dots from the current chord and repaints. */
    void refresh();

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void updateDot (int string);

    Dot marker;
    std::vector<Dot> dots;
    juce::Image board;
    std::atomic<KVChordV1*>& chord;
    int hoverString = -1;
    int hoverFret = -1;
    const int* openStrings;
    int numStrings;
    int fretWidth = 20;
    int xOffset = 12;
    float stringSpacing = 12.0f;
    int yOffset = 13;
    std::vector<int> fretEdges;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVChordMap)
};

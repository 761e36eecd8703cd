#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KNGFretBoard;

/** Drawn over the strings: the playing-position window with its number, the
    capo and a dot on every sounding note, read from the board at paint time. */
class ArticulationComponent : public juce::Component
{
public:
    explicit ArticulationComponent (KNGFretBoard& board);

    /** The window's two end columns for position k (kept on the neck). */
    struct Window
    {
        int first = 0;
        int last = 0;
        int number = 0;   // the position as the player counts it: k - capo
    };
    Window windowFor (int position) const;

    /** Where a sounding note's dot goes (board pixels); false when it gets none. */
    bool markerPlace (int playedString, int playedFret, juce::Point<int>& topLeft) const;

    void paint (juce::Graphics&) override;

private:
    KNGFretBoard& board;
};

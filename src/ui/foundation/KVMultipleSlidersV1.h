#pragma once

#include "ui/foundation/KVImageControl.h"

#include <vector>

/** The velocity-layer thresholds: handles on one line, each at its value
    (127 on the left .. 0 on the right), kept strictly descending within 1..125.
    Ctrl-click spreads them evenly again. */
class KVMultipleSlidersV1 : public juce::Component, public juce::ChangeBroadcaster
{
public:
    KVMultipleSlidersV1 (std::vector<int>& values, const std::vector<juce::Image>& handles);

    /** The threshold numbers: light by default, for the dark pages; the white
        skin of the settings window sets black. */
    enum ColourIds
    {
        numberColourId = 0x4b50021
    };

    /** Left edge of handle i. */
    int handleX (size_t i) const;
    /** The even spread for n handles. */
    static std::vector<int> defaultValues (size_t n);
    void resetToDefaults();
    /** Moves handle i as far towards value as its neighbours allow. */
    void moveHandle (size_t i, int value);
    /** The pointer at x over the widget: picks the first handle under it
        (both edges included) and remembers where it was taken. */
    void hoverAt (int x);
    /** A drag to x moves the handle the last hover picked, when the new value
        keeps the list strictly descending within 1..125. */
    void dragTo (int x);
    int getHoveredIndex() const { return hoveredIndex; }

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

private:
    int span() const { return getWidth() - thumbWidth; }
    int handleAt (int x) const;
    bool accepts (size_t i, int t, int d) const;

    std::vector<int>& values;
    std::vector<juce::Image> handles;
    int thumbWidth = 15;
    int hoveredIndex = -1;
    int hoverX = 0;
    int grabOffset = 0;
};

#pragma once

#include "ui/foundation/KVString.h"
#include "ui/pages/editor/KVFretBoard.h"

#include <array>
#include <memory>

class ArticulationComponent;

/** The header's neck: the six animated strings, the harmonic overlay while
    natural harmonics are chosen, and the overlay with the capo, the playing
    position and a dot on every sounding note. */
class KNGFretBoard : public KVFretBoard
{
public:
    static constexpr int numMarkers = 12;

    KNGFretBoard (const juce::Image& board, const int* fretLeft, const int* fretRight, std::vector<const int*> rowBounds,
                  juce::Point<int> origin, Sink sink);
    ~KNGFretBoard() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void drawNote (juce::Graphics&, KVCtrlExt&) override {}

    /** The dot of a sounding note by its sample group; a null image when its group has none. */
    juce::Image markerFor (const KVCtrlExt& note) const;

    /** Sets every string's vibration from the sounding notes and repaints. */
    void updateStrings();

    juce::OwnedArray<KVString> strings;   // index = string number, 0 the lowest
    std::array<juce::Image, numMarkers> markerImages;
    juce::Image markerImage, badgeImage, capoImage;
    juce::Image boardImage;
    juce::Image harmonicOverlay;
    const int32_t* articulationCode = nullptr;
    std::unique_ptr<ArticulationComponent> overlay;
};

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

class KVEQV1;
class KVParameterList;
class KVPluginExtAPI;

/** The EQ's band points over the frequency response: one coloured point per
    activated band at its frequency and gain, each band's response, and the
    summed response of the bands that are on. Hover or press selects a band;
    a drag moves frequency and gain (Shift: gain only, Ctrl: Q); a
    double-click on empty space creates a band there: a low cut at or below
    100 Hz while none is in use, else a peak. */
class EQControlPanel : public juce::Component, public juce::ChangeBroadcaster
{
public:
    static constexpr int bands = 8;
    static constexpr int width = 1020, height = 205, pointRadius = 9, pointSize = 19;
    static constexpr int curvePoints = 500;
    enum Ids { typeId = 75, freqId = 83, qId = 91, gainId = 99, orderId = 107, activatedId = 115, enabledId = 123 };
    enum Type { lowCut = 0, lowShelf = 1, peak = 2, highShelf = 3, highCut = 4 };

    static float pixelToFrequency (float x);
    static float frequencyToPixel (float f);
    static float pixelToDb (float y);
    static float dbToPixel (float db);
    static int zeroDbY() { return (int) dbToPixel (0.0f); }
    /** A band's point centre for its frequency, gain and type. */
    static juce::Point<int> pointFor (float frequency, float gain, int type);
    /** The colour of a band's point, curve and name. */
    static juce::Colour bandColour (int band);
    /** The Q a Ctrl-drag dy pixels down (negative: up) from startQ gives. */
    static float qForDrag (float startQ, int dy);
    /** The stretch of the panel a soloed band of this type lets through,
        full height less the point margins. */
    static juce::Rectangle<int> soloRegion (float frequency, float q, int type);

    EQControlPanel (KVPluginExtAPI* api, KVParameterList* list, KVEQV1* eq);

    int getSelectedBand() const { return selectedBand; }
    juce::Point<int> getPoint (int band) const { return centres[(size_t) band]; }
    bool isActivated (int band) const;
    /** Re-reads every band's parameters and responses. */
    void refresh();
    const std::vector<float>& getSummedResponse() const { return summed; }

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    float param (int id, int band) const;
    void write (int id, int band, float value);
    int hitTest (juce::Point<int>) const;
    void select (int band);
    juce::Path curveOf (const std::vector<float>& db) const;
    int soloBand() const;

    KVPluginExtAPI* pluginAPI;
    KVParameterList* paramList;
    KVEQV1* eq;
    std::vector<float> angularFreqs, curveX, summed;
    std::array<std::vector<float>, bands> responses;
    std::array<juce::Point<int>, bands> centres;
    std::array<juce::Image, bands> pointImages;   // upper frame normal, lower frame selected
    int selectedBand = -1, dragBand = -1;
    juce::Point<int> pressPos;
    float dragStartQ = 1.0f, dragStartGain = 0.0f;
};

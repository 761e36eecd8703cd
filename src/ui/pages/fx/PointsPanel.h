#pragma once

#include "ui/foundation/FXRoundPoint.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class KVParameterList;
class KVPluginExtAPI;

/** The echo's tap fan: each activated tap (up to six) is a coloured point on
    a half-circle of eight rings, its ring the delay time in grid steps (1
    innermost) and its angle the pan (-100 left on the base line, 0 straight
    up, 100 right). Hover or press selects a tap, a drag moves time and pan at
    once, a double-click adds a tap. Every write goes through the plug-in, and
    a change message tells the page that the selection or a tap changed.
    Each tap's point is a child in its colour, lit while its tap is selected;
    the points pass the mouse to the panel. */
class PointsPanel : public juce::Component, public juce::ChangeBroadcaster
{
public:
    static constexpr int taps = 6;
    static constexpr int pointSize = 19, pointRadius = 9;
    static constexpr int activatedId = 135, switchId = 141, timeId = 147, panId = 159;

    /** The fan's geometry: positions are top-left corners of a point. */
    struct FanSector
    {
        static constexpr int limitY = 219 - 2 * pointRadius;
        static constexpr float centreX = (419 - 2 * pointRadius) * 0.5f;
        static constexpr float centreY = 218 - 2 * pointRadius;
        static constexpr float ringSpacing = 25.0f;
        static const std::array<float, 8> ringRadii;

        /** Snaps a top-left corner to the nearest ring; false below the fan. */
        static bool snapTo (juce::Point<int>& position, int& step, float& pan);
        /** Where a tap with this ring and pan sits. */
        static juce::Point<int> positionFor (int step, float pan);
    };

    PointsPanel (KVPluginExtAPI* api, KVParameterList* list);

    int getSelectedTap() const { return selectedTap; }
    juce::Point<int> getPointPosition (int tap) const { return points[(size_t) tap].position; }
    bool isPointShown (int tap) const { return points[(size_t) tap].point->isVisible(); }
    const FXRoundPoint& getPointComponent (int tap) const { return *points[(size_t) tap].point; }
    void updatePoint (int tap);
    /** After tap parameters changed elsewhere: a selection whose tap went moves to the
        highest activated tap (as does an empty one), and every point takes its place. */
    void followParameters();

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    struct TapPoint
    {
        int step = 3;
        float pan = 0.0f;
        juce::Point<int> position;
        std::unique_ptr<FXRoundPoint> point;
    };

    bool isActivated (int tap) const;
    int hitTest (juce::Point<int> mouse) const;
    void select (int tap);
    void place (int tap);
    int highestActivated() const;
    void write (int id, float value);

    KVPluginExtAPI* pluginAPI;
    KVParameterList* paramList;
    std::array<TapPoint, taps> points;
    int selectedTap = -1;
    int dragTap = -1;
    juce::Point<int> pressPos, lastDragOffset;
};

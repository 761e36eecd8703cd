#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class KVParameterList;
class KVPluginExtAPI;

/** The echo's tap fan: each activated tap (up to six) is a coloured point on
    a half-circle of eight rings, its ring the delay time in grid steps (1
    innermost) and its angle the pan (-100 left on the base line, 0 straight
    up, 100 right). Hover or press selects a tap, a drag moves time and pan at
    once, a double-click adds a tap. Every write goes through the plug-in, and
    a change message tells the page that the selection or a tap changed. */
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
    bool isPointShown (int tap) const { return points[(size_t) tap].shown; }
    void updatePoint (int tap);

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
        bool shown = false;
    };

    bool isActivated (int tap) const;
    int hitTest (juce::Point<int> mouse) const;
    void select (int tap);
    int highestActivated() const;
    void write (int id, float value);

    KVPluginExtAPI* pluginAPI;
    KVParameterList* paramList;
    std::array<TapPoint, taps> points;
    int selectedTap = -1;
    int dragTap = -1;
    juce::Point<int> pressPos, lastDragOffset;
};

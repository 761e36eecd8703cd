#pragma once

#include "params/MultiParametersAutomationControl.h"
#include "ui/foundation/KVTextSlider.h"

#include <array>
#include <memory>

class KVPluginExtAPI;

/** An amplitude envelope of five parameters drawn over time, with a handle
    per stage, the stage's name and a number field for the stage under the
    mouse. Time handles move sideways (a fourth-root scale gives short times
    most of the width); the level handle moves up and down. Ctrl-click resets
    the stage under the mouse, or every stage away from the handles. */
class KVEnvelopeCurve : public juce::Component, public juce::Slider::Listener, public MultiParametersAutomationControl
{
public:
    static constexpr int originX = 6;
    static constexpr int originY = 106;
    static constexpr float levelHeight = 90.0f;
    static constexpr int numStages = 5;

    struct CurvePoint
    {
        float x = 0.0f, y = 0.0f, value = 0.0f, rangeLow = 0.0f, rangeHigh = 0.0f;
    };

    /** What tells the two envelopes apart. */
    struct Design
    {
        std::array<const char*, numStages> handles;
        std::array<const char*, numStages> nameKeys;
        std::array<float, numStages> fixedHeights;   // ignored for the level stage
        int levelStage;
        std::array<double, numStages> intervals;
        std::array<const char*, numStages> units;
        juce::Rectangle<int> labelBounds;            // y counted from the bottom edge
        juce::Rectangle<int> sliderBounds;
    };

    KVEnvelopeCurve (KVPluginExtAPI* api, KVParameterList* list, int firstIndex, const Design& design);
    ~KVEnvelopeCurve() override;

    /** Places the points from their values. */
    void updatePositionFromValue();

    void update() override;
    void sliderValueChanged (juce::Slider*) override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    const CurvePoint& point (int i) const { return points[(size_t) i]; }
    int getSelectedHandle() const { return selectedHandle; }
    KVTextSlider& valueSlider (int i) { return *valueSliders[(size_t) i]; }

protected:
    /** Height of the level handle for a value, and the value for a height. */
    virtual float heightForLevel (const CurvePoint& p) const = 0;
    virtual float levelForHeight (float y) const = 0;
    /** The curve's level (0..1) at each pixel column from the start point. */
    virtual std::vector<double> curveLevels() const = 0;

    bool isTimeStage (int i) const { return i != design.levelStage; }
    int minOffset (int i) const { return i == 0 ? handleWidth / 2 - 1 : handleWidth; }
    static constexpr int maxOffsetValue = 120;

    std::array<CurvePoint, numStages> points;

private:
    void selectStage (int i);

    Design design;
    KVPluginExtAPI* extApi;
    std::array<juce::Image, numStages> handleImages;
    std::array<std::unique_ptr<KVTextSlider>, numStages> valueSliders;
    juce::StringArray stageNames;
    juce::Label stageLabel;
    int handleWidth = 15;
    int handleRadius = 8;
    int selectedHandle = -1;
    int dragOffsetX = 0, dragOffsetY = 0;
    juce::Point<float> lastMouse;
};

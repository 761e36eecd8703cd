#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KVCompressorV1;
class KVParameterList;
class KVPluginExtAPI;

/** The compressor's transfer curve (output against input, -60..0 dB) with
    two points to drag: the threshold on the diagonal and the output reached
    at 0 dB input, which sets the ratio. Two guide lines carry both levels
    across the level history. Sends "0" after a threshold drag step and "1"
    after a ratio drag step, so that the page updates its fields. */
class CPointPanel : public juce::Component, public juce::ActionBroadcaster
{
public:
    static constexpr int curveSide = 204;       // the curve's square at the left edge
    static constexpr int pointSize = 19;
    static constexpr int pointRadius = pointSize / 2;
    static constexpr float lowestLevel = -60.0f;
    static constexpr float maxRatio = 8.0f;
    static constexpr int thresholdId = 65, ratioId = 66;

    CPointPanel (KVPluginExtAPI* api, KVParameterList* list, KVCompressorV1* compressor);

    /** Panel pixel to (input dB, output dB) and back. */
    static juce::Point<float> valueFromPixel (juce::Point<float> pixel);
    static juce::Point<float> pixelFromValue (juce::Point<float> value);

    void onThresChanged();
    void onMaxOutputChanged();
    void rebuildCurve();

    juce::Point<int> getThresholdPos() const { return thresholdPos; }
    juce::Point<int> getRatioPos() const { return ratioPos; }
    int getDragIndex() const { return dragIndex; }
    const juce::Path& getCurve() const { return curvePath; }
    juce::String getRatioTip() { return ratioHandle.getTooltip(); }
    juce::String getThresholdTip() { return thresholdHandle.getTooltip(); }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    bool hits (juce::Point<int> centre, juce::Point<int> mouse) const;
    void dragThreshold (float level);
    void dragRatio (int row, float level);
    void drawPoint (juce::Graphics&, juce::Point<int> centre, bool highlighted) const;

    KVPluginExtAPI* pluginAPI;
    KVParameterList* paramList;
    KVCompressorV1* compressor;
    juce::Image pointImage;
    juce::Path curvePath;
    struct TipHandle : juce::Component, juce::SettableTooltipClient {};
    TipHandle thresholdHandle, ratioHandle;   // carry the points' tooltips
    int dragIndex = -1;
    juce::Point<int> pressPos;
    double threshold = -18.0, ratio = 2.0, maxOutput = -9.0;
    juce::Point<int> thresholdPos, ratioPos;
};

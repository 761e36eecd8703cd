/*
 * Draws a compressor's transfer curve and lets the mouse change threshold and ratio on it. A press
 * picks one of the two points, each accepted drag step turns the mouse row into a level, writes
 * the parameter, moves the point, rebuilds the curve and sends an action message, and the release
 * ends the gesture. Hit tests, guide lines and points work from the cached thresholdPos and
 * ratioPos, so a changed value shows only once these are recomputed. The parameter list, the
 * plug-in API and the compressor may each be null.
 */
#include "ui/pages/fx/CPointPanel.h"

#include "fx/KVCompressorV1.h"
#include "params/KVParameterList.h"
#include "plugin/KVPluginExtAPI.h"
#include "ui/foundation/KVPictures.h"

#include <cmath>

namespace
{
const juce::Colour curveColour (0xff00b0ee);
// Pixels a point's centre can travel, 204 - 19 = 185: x runs from 10 at -60 dB to 195 at 0 dB, y
// from 194 up to 9.
constexpr float span = (float) (CPointPanel::curveSide - CPointPanel::pointSize);
} // namespace

CPointPanel::CPointPanel (KVPluginExtAPI* api, KVParameterList* list, KVCompressorV1* comp)
    : pluginAPI (api), paramList (list), compressor (comp), pointImage (KVPictures::get ("point0"))
{
    for (auto* handle : { &thresholdHandle, &ratioHandle })
    {
        handle->setSize (pointSize, pointSize);
        // The handles let presses through, so the panel's own hit test decides which point is
        // dragged.
        handle->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*handle);
    }
    setInterceptsMouseClicks (true, false);
    rebuildCurve();
    onThresChanged();
    onMaxOutputChanged();
}

juce::Point<float> CPointPanel::valueFromPixel (juce::Point<float> p)
{
    // Nothing is clamped: a pixel outside the square gives a level above 0 or below -60 dB, and
    // the drag methods check the range themselves.
    return { lowestLevel * ((float) (curveSide - pointRadius) - p.x) / span,
             lowestLevel * (p.y - (float) pointRadius) / span };
}

juce::Point<float> CPointPanel::pixelFromValue (juce::Point<float> v)
{
    // A level of -18 dB lands at x 139.5 and y 64.5, which toInt() cuts to (139, 64).
    return { (float) (curveSide - pointRadius) - span * v.x / lowestLevel, (float) pointRadius + span * v.y / lowestLevel };
}

void CPointPanel::onThresChanged()
{
    threshold = paramList != nullptr ? paramList->getParameter (thresholdId) : -18.0f;
    thresholdPos = pixelFromValue ({ (float) threshold, (float) threshold }).toInt();
    thresholdHandle.setCentrePosition (thresholdPos);
    thresholdHandle.setTooltip (TRANS ("Threshold") + ":" + juce::String (threshold, 1) + "dB");
}

void CPointPanel::onMaxOutputChanged()
{
    ratio = paramList != nullptr ? paramList->getParameter (ratioId) : 2.0f;
    ratio = juce::jmax (1.0, ratio);   // the ratio's own range; a stray 0 must not divide
    // With a list the threshold is read afresh, so the result does not depend on onThresChanged
    // having run first; without one the cached value is used.
    const double t = paramList != nullptr ? paramList->getParameter (thresholdId) : threshold;
    // Output at 0 dB input: above the threshold the level rises by 1/ratio, so -18 dB at 2:1 gives
    // -18 + 9 = -9 dB, and a ratio of 1 gives 0 dB.
    maxOutput = t - t / ratio;
    ratioPos = pixelFromValue ({ 0.0f, (float) maxOutput }).toInt();
    ratioHandle.setCentrePosition (ratioPos);
    ratioHandle.setTooltip (TRANS ("Ratio") + ":" + juce::String (ratio, 1));
}

void CPointPanel::rebuildCurve()
{
    curvePath.clear();
    if (compressor == nullptr)
    {
        // Without the unit the curve is drawn from the two points: flat below, bent at the threshold.
        curvePath.startNewSubPath (pixelFromValue ({ lowestLevel, lowestLevel }));
        curvePath.lineTo (pixelFromValue ({ (float) threshold, (float) threshold }));
        curvePath.lineTo (pixelFromValue ({ 0.0f, (float) maxOutput }));
        return;
    }
    for (const auto& element : compressor->copyCurvePath())
    {
        // Elements hold input dB in x and output dB in y. Kind 2 bends towards this point, used as
        // both control points, and ends at (x2, y2); other kinds are skipped.
        const auto a = pixelFromValue ({ element.x1, element.y1 });
        if (element.kind == 0)
            curvePath.startNewSubPath (a);
        else if (element.kind == 1)
            curvePath.lineTo (a);
        else if (element.kind == 2)
            curvePath.cubicTo (a, a, pixelFromValue ({ element.x2, element.y2 }));
    }
}

bool CPointPanel::hits (juce::Point<int> c, juce::Point<int> m) const
{
    // Half-open on both axes, so exactly 19 pixels count: a centre at 139 takes 130 to 148.
    return m.x >= c.x - pointRadius && m.x < c.x - pointRadius + pointSize && m.y >= c.y - pointRadius
           && m.y < c.y - pointRadius + pointSize;
}

void CPointPanel::mouseDown (const juce::MouseEvent& e)
{
    pressPos = e.getPosition();
    // Where the points overlap the threshold wins.
    dragIndex = hits (thresholdPos, pressPos) ? 0 : hits (ratioPos, pressPos) ? 1 : -1;
    if (dragIndex >= 0 && paramList != nullptr)
        paramList->beginParameterChangeGesture (dragIndex == 0 ? thresholdId : ratioId);
    repaint();
}

void CPointPanel::mouseDrag (const juce::MouseEvent& e)
{
    const auto offset = e.getOffsetFromDragStart();
    if (dragIndex < 0 || offset.isOrigin())
        return;
    // The row is the mouse's own, not an offset from the point's centre, so a point grabbed off
    // centre moves to the mouse on the first step. Horizontal movement has no effect on the value.
    const int row = pressPos.y + offset.y;
    const float level = valueFromPixel ({ 0.0f, (float) row }).y;
    if (dragIndex == 0)
        dragThreshold (level);
    else
        dragRatio (row, level);
}

void CPointPanel::dragThreshold (float level)
{
    // Levels out of range are ignored rather than clamped, so the last accepted threshold stays:
    // row 193 (about -59.7 dB) still counts, row 194 (-60 dB) does not.
    if (level > 0.0f || level < -59.9f)
        return;
    threshold = level;
    if (pluginAPI != nullptr)
        pluginAPI->setParameterFromGUI (thresholdId, level, nullptr);
    onThresChanged();
    // The output at 0 dB depends on the threshold too, so the ratio point moves although the ratio
    // stays the same. Both points must be up to date before the curve is rebuilt from them.
    onMaxOutputChanged();
    rebuildCurve();
    repaint();
    sendActionMessage ("0");
}

void CPointPanel::dragRatio (int row, float level)
{
    if (row > thresholdPos.y || level > 0.0f)
        return;
    // At a 0 dB threshold every ratio draws the same curve through (0, 0):
    // there is no ratio to read from the height, and -T / (v - T) would be 0 / 0.
    const double t = threshold;
    if (t >= -1.0e-6)
        return;
    // On the threshold's own row the curve leaves the threshold flat: the largest ratio.
    const double rise = (double) level - t;
    // Inverse of maxOutput = t - t / ratio: with t = -18, a level of -9 gives 18 / 9 = 2 and a
    // level of 0 gives 1. Anything below -15.75 dB would exceed 8 and is limited.
    const double candidate = rise <= 1.0e-9 ? (double) maxRatio : -t / rise;
    const double next = juce::jlimit (1.0, (double) maxRatio, candidate);
    // Steps that leave the ratio as it was, such as further movement at the limit, write no
    // parameter and send no message.
    if (! std::isfinite (next) || std::abs (next - ratio) < 1.0e-6)
        return;
    ratio = next;
    if (pluginAPI != nullptr)
        pluginAPI->setParameterFromGUI (ratioId, (float) ratio, nullptr);
    maxOutput = t - t / ratio;
    ratioPos.y = (int) pixelFromValue ({ 0.0f, (float) maxOutput }).y;
    ratioHandle.setCentrePosition (ratioPos);
    ratioHandle.setTooltip (TRANS ("Ratio") + ":" + juce::String (ratio, 1));
    rebuildCurve();
    repaint();
    sendActionMessage ("1");
}

void CPointPanel::mouseUp (const juce::MouseEvent&)
{
    // dragIndex still names the parameter whose gesture mouseDown began, so it is cleared only
    // after the gesture has ended.
    if (dragIndex >= 0 && paramList != nullptr)
        paramList->endParameterChangeGesture (dragIndex == 0 ? thresholdId : ratioId);
    dragIndex = -1;
    repaint();
}

void CPointPanel::drawPoint (juce::Graphics& g, juce::Point<int> centre, bool highlighted) const
{
    const auto topLeft = centre - juce::Point<int> (pointRadius, pointRadius);
    if (pointImage.isValid())
    {
        // The picture holds two 19-pixel frames, one above the other: the plain point at the top,
        // the highlighted one below it.
        g.drawImage (pointImage, topLeft.x, topLeft.y, pointSize, pointSize, 0, highlighted ? pointSize : 0, pointSize,
                     pointSize);
        return;
    }
    g.setColour (highlighted ? juce::Colours::white : curveColour);
    g.fillEllipse (juce::Rectangle<int> (topLeft.x, topLeft.y, pointSize, pointSize).toFloat().reduced (3.0f));
}

void CPointPanel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    // The guide lines run to the panel's right edge, past the curve's square.
    g.fillRect (pointRadius, thresholdPos.y, getWidth() - pointRadius, 1);
    g.fillRect (pointRadius, ratioPos.y, getWidth() - pointRadius, 1);
    g.setColour (curveColour);
    g.strokePath (curvePath, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
    drawPoint (g, thresholdPos, dragIndex == 0);
    drawPoint (g, ratioPos, dragIndex == 1);
}

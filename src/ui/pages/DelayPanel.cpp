/*
 * Turns decibel levels into radii and draws each side's radii as a filled shape. Levels enter
 * through appendFanLevel, pass through radiusFor and wait in two vectors that stay angleCount
 * long; paint has fanOf turn them into paths. The waitingForData flag keeps paint from drawing
 * until a level has arrived.
 */
#include "ui/pages/DelayPanel.h"

#include <algorithm>
#include <cmath>

const juce::Point<float> DelayPanel::leftCentre { 327.0f, 26.0f };
const juce::Point<float> DelayPanel::rightCentre { 893.0f, 26.0f };

DelayPanel::DelayPanel() : left ((size_t) angleCount, innerRadius), right ((size_t) angleCount, innerRadius)
{
    setInterceptsMouseClicks (false, false);
}

// The amplitude 10^(dB / 20) scales the 127-pixel span: -20 dB gives 0.1 and a radius of 60.7,
// while +6 dB is capped at 1.2 and gives 200.4.
float DelayPanel::radiusFor (float db)
{
    if (! (db >= -80.0f))   // also a NaN
        return innerRadius;
    return innerRadius + juce::jmin (std::pow (10.0f, db / 20.0f), 1.2f) * (outerRadius - innerRadius);
}

void DelayPanel::appendFanLevel (float leftDb, float rightDb)
{
    waitingForData = false;
    // The oldest radius moves to the back, where it is overwritten, so the length fanOf relies on
    // never changes.
    for (auto* radii : { &left, &right })
        std::rotate (radii->begin(), radii->begin() + 1, radii->end());
    left.back() = radiusFor (leftDb);
    right.back() = radiusFor (rightDb);
    repaint();
}

void DelayPanel::flattenFans()
{
    std::fill (left.begin(), left.end(), innerRadius);
    std::fill (right.begin(), right.end(), innerRadius);
    waitingForData = true;
    repaint();
}

juce::Path DelayPanel::fanOf (const std::vector<float>& radii, juce::Point<float> c) const
{
    // Angle index 0 at the left end of the base line, 50 straight below the centre, 100 at the right end.
    auto at = [c] (float r, int i)
    {
        const float theta = (float) i * juce::MathConstants<float>::pi / (float) (angleCount - 1);
        return juce::Point<float> (c.x - r * std::cos (theta), c.y + r * std::sin (theta));
    };
    juce::Path p;
    p.startNewSubPath (at (radii[0], 0));
    for (int i = 1; i < angleCount; ++i)
        p.lineTo (at (radii[(size_t) i], i));
    // The inner edge runs backwards so that the outline closes as a band without crossing itself.
    for (int i = angleCount - 1; i >= 0; --i)
        p.lineTo (at (innerRadius, i));
    p.closeSubPath();
    return p;
}

void DelayPanel::paint (juce::Graphics& g)
{
    if (waitingForData)
        return;
    g.setColour (juce::Colour (0xff00c8ec).withAlpha (0.35f));
    g.fillPath (fanOf (left, leftCentre));
    g.fillPath (fanOf (right, rightCentre));
}

/*
 * Turns mouse positions into a tap's ring and pan and back, caching step, pan and position for
 * each point. Gestures snap through FanSector::snapTo(), write the parameters and move the point
 * themselves, while outside changes come in through updatePoint(), which reads the parameters and
 * asks FanSector::positionFor(). Both paths meet in place(), which moves the child and sets its
 * highlight from selectedTap. A drag lives in dragTap from press to release, -1 meaning none.
 */
#include "ui/pages/fx/PointsPanel.h"

#include "params/KVParameterList.h"
#include "plugin/KVPluginExtAPI.h"

#include <cmath>

namespace
{
int roundAway (double v) { return (int) std::round (v); }
} // namespace

const std::array<float, 8> PointsPanel::FanSector::ringRadii { 23.5f, 48.5f, 74.0f, 99.0f, 124.5f, 149.5f, 175.0f, 200.0f };

bool PointsPanel::FanSector::snapTo (juce::Point<int>& position, int& step, float& pan)
{
    if (position.y >= limitY)
        return false;
    const float d = juce::Point<float> (centreX, centreY).getDistanceFrom (position.toFloat());
    // Distance 60 is 2.4 spacings, rounded to 2, so step 1 with radius 48.5. Both ends are
    // clamped: closer than half a spacing still gives step 0, and 300 away gives step 7.
    const int n = roundAway (d / ringSpacing);
    step = juce::jmin (7, n > 0 ? n - 1 : 0);
    const int x = position.x;
    const int y = (int) juce::jmin (centreY, (float) position.y);
    // The angle runs from 0 at the left end of the base line, over the top, to pi at the right
    // end.
    double theta;
    if (x == (int) centreX)
        theta = juce::MathConstants<double>::halfPi;
    else if (y == (int) centreY)
        theta = (float) x > centreX ? juce::MathConstants<double>::pi : 0.0;
    else
    {
        // Left of the centre the ratio is negative and its arctangent, negated, is the angle; on
        // the right it is taken from pi. A point 45 degrees up on the right gives 135 degrees,
        // hence pan 50.
        const double a = std::atan ((centreY - (double) y) / ((double) x - centreX));
        theta = a < 0.0 ? -a : juce::MathConstants<double>::pi - a;
    }
    pan = (float) (theta / juce::MathConstants<double>::pi * 200.0 - 100.0);
    const double r = ringRadii[(size_t) step];
    // The caller gets the corner back on the ring itself, so mouse moves that snap to the same
    // spot compare equal.
    position = { roundAway (centreX - r * std::cos (theta)), roundAway (centreY - r * std::sin (theta)) };
    return true;
}

juce::Point<int> PointsPanel::FanSector::positionFor (int step, float pan)
{
    const float r = ringRadii[(size_t) juce::jlimit (0, 7, step)];
    // Inverse of the pan formula in snapTo(): pan 50 is 135 degrees, which on step 2 (radius 74)
    // lands at (253, 148).
    const float theta = (pan + 100.0f) * 0.005f * 3.1415927f;
    return { (int) std::round (centreX - r * std::cos (theta)), (int) std::round (centreY - r * std::sin (theta)) };
}

PointsPanel::PointsPanel (KVPluginExtAPI* api, KVParameterList* list) : pluginAPI (api), paramList (list)
{
    for (int k = 0; k < taps; ++k)
    {
        // Tap k takes the point picture of its own colour; it shows once its tap is activated.
        auto& p = points[(size_t) k];
        p.point = std::make_unique<FXRoundPoint> (FXRoundPoint::pointImage (k));
        p.point->setSize (pointSize, pointSize);
        p.point->setAlwaysOnTop (true);
        addChildComponent (*p.point);
    }
    selectedTap = highestActivated();
    if (selectedTap >= 0)
        points[(size_t) selectedTap].point->highlighted = true;
}

bool PointsPanel::isActivated (int tap) const
{
    return paramList != nullptr && paramList->getParameter (activatedId + tap) > 0.5f;
}

int PointsPanel::highestActivated() const
{
    for (int k = taps - 1; k >= 0; --k)
        if (isActivated (k))
            return k;
    return -1;
}

void PointsPanel::write (int id, float value)
{
    if (pluginAPI != nullptr)
        pluginAPI->setParameterFromGUI (id, value, nullptr);
}

void PointsPanel::updatePoint (int tap)
{
    if (! juce::isPositiveAndBelow (tap, taps) || paramList == nullptr)
        return;
    auto& p = points[(size_t) tap];
    p.pan = paramList->getParameter (panId + tap);
    // The parameter counts rings from 1: a value of 4 is step 3, and values outside 1 to 8 are
    // held to the end rings.
    p.step = juce::jlimit (0, 7, (int) paramList->getParameter (timeId + tap) - 1);
    p.position = FanSector::positionFor (p.step, p.pan);
    p.point->setVisible (isActivated (tap));
    place (tap);
    if (! p.point->isVisible() && tap == selectedTap)
        select (highestActivated());
}

void PointsPanel::followParameters()
{
    // Settled before the loop, so that every point is placed with the final highlight known.
    if (selectedTap < 0 || ! isActivated (selectedTap))
        select (highestActivated());
    for (int k = 0; k < taps; ++k)
        updatePoint (k);
}

void PointsPanel::place (int tap)
{
    auto& p = *points[(size_t) tap].point;
    p.setTopLeftPosition (points[(size_t) tap].position);
    const bool lit = tap == selectedTap;
    if (p.highlighted != lit)
    {
        p.highlighted = lit;
        p.repaint();
    }
}

void PointsPanel::resized()
{
    for (int k = 0; k < taps; ++k)
        updatePoint (k);
}

int PointsPanel::hitTest (juce::Point<int> m) const
{
    // Where points overlap the lowest tap wins; the whole square of a point counts, corners
    // included.
    for (int k = 0; k < taps; ++k)
        if (points[(size_t) k].point->isVisible()
            && juce::Rectangle<int> (points[(size_t) k].position.x, points[(size_t) k].position.y, pointSize, pointSize)
                   .contains (m))
            return k;
    return -1;
}

void PointsPanel::select (int tap)
{
    if (tap == selectedTap)
        return;
    const int old = selectedTap;
    // Stored before the calls to place(), which compare against it to dim the old point and light
    // the new one.
    selectedTap = tap;
    for (int k : { old, tap })
        if (k >= 0)
            place (k);
    sendChangeMessage();
}

void PointsPanel::mouseMove (const juce::MouseEvent& e)
{
    if (const int k = hitTest (e.getPosition()); k >= 0)
        select (k);
}

void PointsPanel::mouseDown (const juce::MouseEvent& e)
{
    pressPos = e.getPosition();
    dragTap = hitTest (pressPos);
    if (dragTap < 0)
        return;
    // A press that no hover came before (a touch, a pen) still selects what it grabs.
    select (dragTap);
    // Repeats drag events every 200 ms while the button is held, even with a still mouse;
    // mouseDrag() drops those by their unchanged offset.
    beginDragAutoRepeat (200);
    if (paramList != nullptr)
        paramList->beginParameterChangeGesture (panId + dragTap);
}

void PointsPanel::mouseDrag (const juce::MouseEvent& e)
{
    if (dragTap < 0)
        return;
    const auto offset = e.getPosition() - pressPos;
    if (offset == lastDragOffset)
        return;
    lastDragOffset = offset;
    // The corner that would centre the point under the mouse. Below the fan snapTo() refuses it
    // and the point stays where it was.
    auto target = pressPos + offset - juce::Point<int> (pointRadius, pointRadius);
    int step = 0;
    float pan = 0.0f;
    auto& p = points[(size_t) dragTap];
    if (! FanSector::snapTo (target, step, pan) || target == p.position)
        return;
    if (step != p.step)
        write (timeId + dragTap, (float) ((p.step = step) + 1));
    if (pan != p.pan)
        write (panId + dragTap, p.pan = pan);
    p.position = target;
    place (dragTap);
    sendChangeMessage();
}

void PointsPanel::mouseUp (const juce::MouseEvent&)
{
    if (dragTap >= 0 && paramList != nullptr)
        paramList->endParameterChangeGesture (panId + dragTap);
    dragTap = -1;
    lastDragOffset = {};
}

void PointsPanel::mouseDoubleClick (const juce::MouseEvent& e)
{
    int k = 0;
    while (k < taps && isActivated (k))
        ++k;
    if (k == taps)
        return;
    auto target = e.getPosition() - juce::Point<int> (pointRadius, pointRadius);
    int step = 0;
    float pan = 0.0f;
    if (! FanSector::snapTo (target, step, pan))
        return;
    auto& p = points[(size_t) k];
    p.step = step;
    p.pan = pan;
    write (timeId + k, (float) (step + 1));
    write (panId + k, pan);
    write (switchId + k, 1.0f);
    write (activatedId + k, 1.0f);
    p.position = target;
    p.point->setVisible (true);
    // select() already places the point and sends the message, but it returns early for a tap that
    // is selected already, which then needs both done here.
    if (selectedTap != k)
    {
        select (k);
        return;
    }
    place (k);
    sendChangeMessage();
}

void PointsPanel::paint (juce::Graphics& g)
{
    // The fan's rings and base line, around the centre a point at (centreX, centreY) is centred
    // on; the points are children and draw themselves.
    const juce::Point<float> centre (FanSector::centreX + pointRadius, FanSector::centreY + pointRadius);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    for (float radius : FanSector::ringRadii)
    {
        juce::Path ring;
        // JUCE counts arc angles clockwise from twelve o'clock, so minus to plus a quarter turn is
        // the upper half.
        ring.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, -juce::MathConstants<float>::halfPi,
                            juce::MathConstants<float>::halfPi, true);
        g.strokePath (ring, juce::PathStrokeType (1.0f));
    }
    g.drawHorizontalLine ((int) centre.y, centre.x - FanSector::ringRadii.back(), centre.x + FanSector::ringRadii.back());
}

#include "ui/pages/fx/PointsPanel.h"

#include "params/KVParameterList.h"
#include "plugin/KVPluginExtAPI.h"

#include <cmath>

namespace
{
const juce::uint32 pointColours[] = { 0xff00b0ec, 0xffecb400, 0xff00ecb4, 0xffb0ec00, 0xffec0038, 0xff7800ec };
int roundAway (double v) { return (int) std::round (v); }
} // namespace

const std::array<float, 8> PointsPanel::FanSector::ringRadii { 23.5f, 48.5f, 74.0f, 99.0f, 124.5f, 149.5f, 175.0f, 200.0f };

bool PointsPanel::FanSector::snapTo (juce::Point<int>& position, int& step, float& pan)
{
    if (position.y >= limitY)
        return false;
    const float d = juce::Point<float> (centreX, centreY).getDistanceFrom (position.toFloat());
    const int n = roundAway (d / ringSpacing);
    step = juce::jmin (7, n > 0 ? n - 1 : 0);
    const int x = position.x;
    const int y = (int) juce::jmin (centreY, (float) position.y);
    double theta;
    if (x == (int) centreX)
        theta = juce::MathConstants<double>::halfPi;
    else if (y == (int) centreY)
        theta = (float) x > centreX ? juce::MathConstants<double>::pi : 0.0;
    else
    {
        const double a = std::atan ((centreY - (double) y) / ((double) x - centreX));
        theta = a < 0.0 ? -a : juce::MathConstants<double>::pi - a;
    }
    pan = (float) (theta / juce::MathConstants<double>::pi * 200.0 - 100.0);
    const double r = ringRadii[(size_t) step];
    position = { roundAway (centreX - r * std::cos (theta)), roundAway (centreY - r * std::sin (theta)) };
    return true;
}

juce::Point<int> PointsPanel::FanSector::positionFor (int step, float pan)
{
    const float r = ringRadii[(size_t) juce::jlimit (0, 7, step)];
    const float theta = (pan + 100.0f) * 0.005f * 3.1415927f;
    return { (int) std::round (centreX - r * std::cos (theta)), (int) std::round (centreY - r * std::sin (theta)) };
}

PointsPanel::PointsPanel (KVPluginExtAPI* api, KVParameterList* list) : pluginAPI (api), paramList (list)
{
    selectedTap = highestActivated();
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
    p.step = juce::jlimit (0, 7, (int) paramList->getParameter (timeId + tap) - 1);
    p.position = FanSector::positionFor (p.step, p.pan);
    p.shown = isActivated (tap);
    if (! p.shown && tap == selectedTap)
    {
        selectedTap = highestActivated();
        sendChangeMessage();
    }
    repaint();
}

void PointsPanel::resized()
{
    for (int k = 0; k < taps; ++k)
        updatePoint (k);
}

int PointsPanel::hitTest (juce::Point<int> m) const
{
    for (int k = 0; k < taps; ++k)
        if (points[(size_t) k].shown
            && juce::Rectangle<int> (points[(size_t) k].position.x, points[(size_t) k].position.y, pointSize, pointSize)
                   .contains (m))
            return k;
    return -1;
}

void PointsPanel::select (int tap)
{
    if (tap == selectedTap)
        return;
    selectedTap = tap;
    repaint();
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
    repaint();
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
    p.shown = true;
    selectedTap = k;
    repaint();
    sendChangeMessage();
}

void PointsPanel::paint (juce::Graphics& g)
{
    // The fan's rings and base line, around the centre a point at (centreX, centreY) is centred on.
    const juce::Point<float> centre (FanSector::centreX + pointRadius, FanSector::centreY + pointRadius);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    for (float radius : FanSector::ringRadii)
    {
        juce::Path ring;
        ring.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, -juce::MathConstants<float>::halfPi,
                            juce::MathConstants<float>::halfPi, true);
        g.strokePath (ring, juce::PathStrokeType (1.0f));
    }
    g.drawHorizontalLine ((int) centre.y, centre.x - FanSector::ringRadii.back(), centre.x + FanSector::ringRadii.back());
    for (int k = 0; k < taps; ++k)
    {
        const auto& p = points[(size_t) k];
        if (! p.shown)
            continue;
        const auto r = juce::Rectangle<int> (p.position.x, p.position.y, pointSize, pointSize).toFloat().reduced (2.0f);
        g.setColour (juce::Colour (pointColours[k]));
        g.fillEllipse (r);
        if (k == selectedTap)
        {
            g.setColour (juce::Colours::white);
            g.drawEllipse (r.expanded (1.0f), 2.0f);
        }
    }
}

#include "ui/foundation/FXMeter.h"

FXMeter::FXMeter (const juce::Image& b, Direction d, const juce::Image& back) : bar (b), background (back), direction (d)
{
    setInterceptsMouseClicks (false, false);
}

void FXMeter::setLevel (float decibels)
{
    if (decibels == level)
        return;
    level = decibels;
    repaint();
}

int FXMeter::litLength() const
{
    const float scale = 1.0f / (maxDb - minDb);
    if (direction == Direction::rightward)
    {
        const int w = bar.getWidth();
        return juce::jlimit (0, w, (int) (w * ((level - minDb) * scale)));
    }
    const int h = bar.getHeight();
    const int o = level <= minDb ? -h : (int) (h * ((level - maxDb) * scale));
    const int upward = h + juce::jmin (o, 0);
    return juce::jlimit (0, h, direction == Direction::upward ? upward : h - upward);
}

juce::Rectangle<int> FXMeter::litArea() const
{
    const int lit = litLength();
    switch (direction)
    {
        case Direction::upward: return { 0, bar.getHeight() - lit, bar.getWidth(), lit };
        case Direction::downward: return { 0, 0, bar.getWidth(), lit };
        case Direction::rightward: return { 0, 0, lit, bar.getHeight() };
    }
    return {};
}

void FXMeter::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
    const auto area = litArea();
    if (! area.isEmpty())
        g.drawImage (bar, area.getX(), area.getY(), area.getWidth(), area.getHeight(), area.getX(), area.getY(),
                     area.getWidth(), area.getHeight());
}

/*
 * Shows two levels by uncovering part of a bar picture. setLevels stores them and asks for a
 * repaint; paint then draws each channel through paintChannel, which gets its rectangle from
 * litAreaFor, and that from litLengthFor.
 */
#include "ui/foundation/FXMeter.h"

FXMeter::FXMeter (const juce::Image& b, Direction d, const juce::Image& back) : bar (b), background (back), direction (d)
{
    setInterceptsMouseClicks (false, false);
}

void FXMeter::setLevels (float left, float right)
{
    // Meters may be fed the same reading again and again; an unchanged pair costs no repaint.
    if (left == leftLevel && right == rightLevel)
        return;
    leftLevel = left;
    rightLevel = right;
    repaint();
}

// With a bar 100 pixels long, -15 dB gives 75 rightward and upward, but 25 downward, which
// measures the distance from 0 dB. The result stays within the bar for levels outside the range.
int FXMeter::litLengthFor (float level) const
{
    const float scale = 1.0f / (maxDb - minDb);
    if (direction == Direction::rightward)
    {
        const int w = bar.getWidth();
        return juce::jlimit (0, w, (int) (w * ((level - minDb) * scale)));
    }
    const int h = bar.getHeight();
    // The offset from the top is zero or negative within the range: -15 dB on 100 rows gives -25.
    // The cast cuts toward zero, so -59.9 dB gives -99 and still lights one row upward.
    const int o = level <= minDb ? -h : (int) (h * ((level - maxDb) * scale));
    const int upward = h + juce::jmin (o, 0);
    return juce::jlimit (0, h, direction == Direction::upward ? upward : h - upward);
}

juce::Rectangle<int> FXMeter::litAreaFor (float level) const
{
    const int lit = litLengthFor (level);
    switch (direction)
    {
        // Grows from the bottom: 75 lit rows of 100 start at row 25.
        case Direction::upward: return { 0, bar.getHeight() - lit, bar.getWidth(), lit };
        case Direction::downward: return { 0, 0, bar.getWidth(), lit };
        case Direction::rightward: return { 0, 0, lit, bar.getHeight() };
    }
    return {};
}

void FXMeter::paintChannel (juce::Graphics& g, float level, juce::Point<int> origin) const
{
    const auto area = litAreaFor (level);
    // Source and target have the same size and offset, so the bar is uncovered in place and not
    // stretched.
    if (! area.isEmpty())
        g.drawImage (bar, origin.x + area.getX(), origin.y + area.getY(), area.getWidth(), area.getHeight(),
                     area.getX(), area.getY(), area.getWidth(), area.getHeight());
}

void FXMeter::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt (background, 0, 0);
    // The right channel is drawn second: on a meter as wide (or as tall) as
    // its bar it covers the left one.
    const bool horizontal = direction == Direction::rightward;
    // On a meter 30 wide with a bar 10 wide, the right channel starts at x = 20.
    paintChannel (g, leftLevel, { 0, 0 });
    paintChannel (g, rightLevel, horizontal ? juce::Point<int> (0, getHeight() - bar.getHeight())
                                            : juce::Point<int> (getWidth() - bar.getWidth(), 0));
}

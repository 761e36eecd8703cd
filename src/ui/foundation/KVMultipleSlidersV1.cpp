/*
 * Draws and edits a descending list of numbers that belongs to the caller: the class holds a
 * reference, so edits land in the caller's vector, which must outlive it. Mouse moves pick a
 * handle in hoverAt(), and dragTo() then moves that one, so a drag depends on an earlier hover.
 * Edits made here repaint and send a change message.
 */
#include "ui/foundation/KVMultipleSlidersV1.h"

#include "ui/foundation/KVLookAndFeelV1.h"

KVMultipleSlidersV1::KVMultipleSlidersV1 (std::vector<int>& v, const std::vector<juce::Image>& h)
    : values (v), handles (h)
{
    if (! handles.empty() && handles.front().isValid())
        thumbWidth = handles.front().getWidth();
}

int KVMultipleSlidersV1::handleX (size_t i) const
{
    // The negative divisor flips the axis: 127 gives 0, the left end, and 0 gives the full span.
    return (int) ((double) values[i] / -127.0 * span() + span());
}

std::vector<int> KVMultipleSlidersV1::defaultValues (size_t n)
{
    // Four handles have a fixed table; the formula below would give 102, 77, 52, 27.
    if (n == 4)
        return { 95, 63, 47, 31 };
    std::vector<int> result;
    // For three handles the step is 128 / 4 = 32, which gives 95, 63, 31.
    for (size_t i = 0; i < n; ++i)
        result.push_back (127 - (128 / (int) (n + 1)) * (int) (i + 1));
    return result;
}

void KVMultipleSlidersV1::resetToDefaults()
{
    values = defaultValues (values.size());
    repaint();
    sendChangeMessage();
}

void KVMultipleSlidersV1::moveHandle (size_t i, int value)
{
    if (i >= values.size())
        return;
    // Neighbours bound the move: in 95, 63, 47, 31 the second handle can go from 48 to 94.
    const int upper = i == 0 ? 125 : values[i - 1] - 1;
    const int lower = i + 1 < values.size() ? values[i + 1] + 1 : 1;
    // jlimit needs its lower bound no higher than its upper. Between neighbours 50 and 49 the
    // bounds cross (50 and 49), and jmin folds them to 49.
    const int clamped = juce::jlimit (juce::jmin (lower, upper), upper, value);
    if (clamped == values[i])
        return;
    values[i] = clamped;
    repaint();
    sendChangeMessage();
}

int KVMultipleSlidersV1::handleAt (int x) const
{
    for (size_t i = 0; i < values.size(); ++i)
        if (x >= handleX (i) && x <= handleX (i) + thumbWidth)
            return (int) i;
    return -1;
}

bool KVMultipleSlidersV1::accepts (size_t i, int t, int d) const
{
    const size_t n = values.size();
    // The n == 1 test comes first because a single handle has no values[1] to compare with. As d
    // is 127 - t, t from 2 to 126 means a value from 125 down to 1.
    if (i == 0)
        return (n == 1 || d > values[1]) && t >= 2 && t <= 126;
    if (i == n - 1)
        return t <= 126 && d < values[i - 1];
    return d > values[i + 1] && d < values[i - 1];
}

void KVMultipleSlidersV1::dragTo (int x)
{
    // A span of zero would divide by zero below.
    if (hoveredIndex < 0 || (size_t) hoveredIndex >= values.size() || span() <= 0)
        return;
    if (x < 0 || x > getWidth() || x == hoverX)
        return;
    // Whole-number arithmetic, truncated toward zero: the handle's left edge
    // (pointer minus where it was picked up) mapped onto 126 steps.
    const int t = (x - grabOffset) * 126 / span();
    const int d = 127 - t;
    const auto i = (size_t) hoveredIndex;
    // Unlike moveHandle(), this drops a value that is out of bounds instead of clamping it, so the
    // handle stays at its last accepted place.
    if (! accepts (i, t, d) || values[i] == d)
        return;
    values[i] = d;
    repaint();
    sendChangeMessage();
}

void KVMultipleSlidersV1::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff3c3f44));
    g.fillRect (thumbWidth / 2, getHeight() - 8, span(), 2);
    g.setFont (KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (11.0f));
    // JUCE answers a colour id that nobody has set with black, so the light default is chosen
    // here.
    const bool specified = isColourSpecified (numberColourId) || getLookAndFeel().isColourSpecified (numberColourId);
    const auto numberColour = specified ? findColour (numberColourId) : juce::Colour (0xffdcdcdc);
    for (size_t i = 0; i < values.size(); ++i)
    {
        const int x = handleX (i);
        if (i < handles.size())
        {
            const auto& strip = handles[i];
            const int frame = (int) i == hoveredIndex ? 1 : 0;
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (x, getHeight() - strip.getHeight() / 2);
            KVImageControl::drawStripFrame (g, strip, frame, strip.getHeight() / 2);
        }
        g.setColour (numberColour);
        g.drawText (juce::String (values[i]), x - 2, 0, 19, 15, juce::Justification::centred, false);
    }
}

void KVMultipleSlidersV1::hoverAt (int x)
{
    const int index = handleAt (x);
    setMouseCursor (index >= 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (index >= 0)
    {
        hoveredIndex = index;
        hoverX = x;
        // Without this offset the handle's left edge would jump to the pointer: taken at 70 with
        // its edge at 64, it keeps 6.
        grabOffset = x - handleX ((size_t) index);
        repaint();
        return;
    }
    if (hoveredIndex != -1)
        repaint();
    hoveredIndex = -1;
}

void KVMultipleSlidersV1::mouseMove (const juce::MouseEvent& e)
{
    hoverAt (e.x);
}

void KVMultipleSlidersV1::mouseExit (const juce::MouseEvent& e)
{
    // A drag keeps its handle until the button is let go, even off the widget.
    if (! e.mods.isAnyMouseButtonDown())
    {
        hoveredIndex = -1;
        repaint();
    }
}

void KVMultipleSlidersV1::mouseDown (const juce::MouseEvent& e)
{
    // Only Ctrl-click does anything: a plain press neither picks nor moves a
    // handle, the hover before it has already picked one.
    if (e.mods.isCtrlDown())
        resetToDefaults();
}

void KVMultipleSlidersV1::mouseDrag (const juce::MouseEvent& e)
{
    dragTo (e.x);
}

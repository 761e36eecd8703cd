#include "ui/foundation/KVMultipleSlidersV1.h"

#include "ui/foundation/KVLookAndFeelV1.h"

KVMultipleSlidersV1::KVMultipleSlidersV1 (std::vector<int>& v, const std::vector<juce::Image>& h)
    : values (v), handles (h)
{
    if (! handles.empty() && handles.front().isValid())
        thumbWidth = handles.front().getWidth();
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

int KVMultipleSlidersV1::handleX (size_t i) const
{
    return (int) ((double) values[i] / -127.0 * span() + span());
}

std::vector<int> KVMultipleSlidersV1::defaultValues (size_t n)
{
    if (n == 4)
        return { 95, 63, 47, 31 };
    std::vector<int> result;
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
    const int upper = i == 0 ? 125 : values[i - 1] - 1;
    const int lower = i + 1 < values.size() ? values[i + 1] + 1 : 1;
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
        if (x >= handleX (i) && x < handleX (i) + thumbWidth)
            return (int) i;
    return -1;
}

void KVMultipleSlidersV1::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff3c3f44));
    g.fillRect (thumbWidth / 2, getHeight() - 8, span(), 2);
    g.setFont (KVLookAndFeelV1::widgetFontInfo_.getFont().withHeight (11.0f));
    const bool specified = isColourSpecified (numberColourId) || getLookAndFeel().isColourSpecified (numberColourId);
    const auto numberColour = specified ? findColour (numberColourId) : juce::Colour (0xffdcdcdc);
    for (size_t i = 0; i < values.size(); ++i)
    {
        const int x = handleX (i);
        if (i < handles.size())
        {
            const auto& strip = handles[i];
            const int frame = ((int) i == grabbedIndex || (int) i == hoveredIndex) ? 1 : 0;
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (x, getHeight() - strip.getHeight() / 2);
            KVImageControl::drawFrame (g, strip, frame, strip.getHeight() / 2);
        }
        g.setColour (numberColour);
        g.drawText (juce::String (values[i]), x - 2, 0, 19, 15, juce::Justification::centred, false);
    }
}

void KVMultipleSlidersV1::mouseMove (const juce::MouseEvent& e)
{
    const int index = handleAt (e.x);
    if (index != hoveredIndex)
    {
        hoveredIndex = index;
        repaint();
    }
}

void KVMultipleSlidersV1::mouseExit (const juce::MouseEvent&)
{
    hoveredIndex = -1;
    repaint();
}

void KVMultipleSlidersV1::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isCtrlDown())
    {
        resetToDefaults();
        return;
    }
    grabbedIndex = handleAt (e.x);
}

void KVMultipleSlidersV1::mouseDrag (const juce::MouseEvent& e)
{
    if (grabbedIndex < 0 || span() <= 0)
        return;
    const double x = e.x - thumbWidth / 2.0;
    moveHandle ((size_t) grabbedIndex, juce::roundToInt ((span() - x) * 127.0 / span()));
}

void KVMultipleSlidersV1::mouseUp (const juce::MouseEvent&)
{
    grabbedIndex = -1;
    repaint();
}
